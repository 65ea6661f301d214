/*
 * Runs one table of texts through both overloads of DecimalNumber::parse, the byte view and the
 * UTF-16 view, and expects the same optional from each. The rows cover the sign rule, the exact
 * limits of 64 bits and input that must be refused as a whole.
 */
#include "core/Services/Coding/DecimalNumber.h"

#include <gtest/gtest.h>

#include <limits>

namespace quillstead {
namespace {

using DecimalNumber::Sign;

TEST(DecimalNumber, TakesDigitsAfterOneSignWithinSixtyFourBits)
{
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    constexpr qint64 least = std::numeric_limits<qint64>::min();
    // An empty optional means refused, which keeps a parsed 0 apart from a failure. The lower
    // limit reaches one further from zero than the upper, so 9223372036854775808 is accepted only
    // with a minus.
    const struct
    {
        const char *text;
        Sign sign;
        std::optional<qint64> expected;
    } rows[] = {
        {"0", Sign::plusOrMinus, 0},
        {"+42", Sign::plusOrMinus, 42},
        {"-42", Sign::plusOrMinus, -42},
        {"-42", Sign::plusOnly, std::nullopt},
        {"+7", Sign::plusOnly, 7},
        {"007", Sign::plusOnly, 7},
        {"9223372036854775807", Sign::plusOrMinus, most},
        {"9223372036854775808", Sign::plusOrMinus, std::nullopt},
        {"-9223372036854775808", Sign::plusOrMinus, least},
        {"-9223372036854775809", Sign::plusOrMinus, std::nullopt},
        {"99999999999999999999999", Sign::plusOrMinus, std::nullopt},
        {"", Sign::plusOrMinus, std::nullopt},
        {"+", Sign::plusOrMinus, std::nullopt},
        {"-", Sign::plusOrMinus, std::nullopt},
        {"+-1", Sign::plusOrMinus, std::nullopt},
        {" 1", Sign::plusOrMinus, std::nullopt},
        {"1 ", Sign::plusOrMinus, std::nullopt},
        {"1.5", Sign::plusOrMinus, std::nullopt},
        {"0x10", Sign::plusOrMinus, std::nullopt},
        {"\xd9\xa3", Sign::plusOrMinus, std::nullopt}, // an Arabic-Indic three: a digit, not an ASCII one
    };
    for (const auto &row : rows) {
        EXPECT_EQ(DecimalNumber::parse(QByteArrayView(row.text), row.sign), row.expected) << row.text;
        // The temporary QString lives until the call has returned, so the view on it stays valid
        // while it is parsed.
        EXPECT_EQ(DecimalNumber::parse(QStringView(QString::fromUtf8(row.text)), row.sign), row.expected) << row.text;
    }
}

} // namespace
} // namespace quillstead
