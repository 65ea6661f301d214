/*
 * Tests the three cleaners for font family, font size and colour one value at a time, each giving
 * back the cleaned text or nothing. A single parameterised test body serves them all, because each
 * row carries the cleaner to call along with its input and expected result. Adding a case means
 * adding a row.
 */
#include "app/Services/Account/EmailFormattingPolicy.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

struct StyleCase
{
    const char *name;
    // The cleaners share this signature, which is what lets one table hold rows for all three.
    std::optional<QString> (*clean)(const QString &);
    QString input;
    // Empty means the value must be refused, which is not the same as being cleaned to an empty
    // text.
    std::optional<QString> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StyleCase. Without it, a row would be printed as raw bytes.
void PrintTo(const StyleCase &row, std::ostream *os)
{
    *os << row.name;
}

// Needs no members, since all that varies comes in through GetParam().
class EmailStyleValues : public ::testing::TestWithParam<StyleCase>
{
};

TEST_P(EmailStyleValues, AreCleanedOrDropped)
{
    const StyleCase &row = GetParam();
    EXPECT_EQ(row.clean(row.input), row.expected) << row.name;
}

const auto F = &EmailFormattingPolicy::cleanFontFamily;
const auto S = &EmailFormattingPolicy::cleanFontSize;
const auto C = &EmailFormattingPolicy::cleanColor;

// The rows sit on both sides of the limits: a family of 79 characters passes and one of 80 does
// not, "14px" passes and "100px" does not. Trimming comes before checking, so a newline at the end
// of a family is harmless while one inside it is refused. The function at the end turns row names
// into test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, EmailStyleValues,
    ::testing::Values(StyleCase{"familyQuotesBecomeApostrophesCaseKept", F, QStringLiteral("\"Helvetica Neue\", Arial"),
                                QStringLiteral("'Helvetica Neue', Arial")},
                      StyleCase{"familyTrimmed", F, QStringLiteral("  Georgia \n"), QStringLiteral("Georgia")},
                      StyleCase{"familyWithSemicolon", F, QStringLiteral("Arial; color:red"), std::nullopt},
                      StyleCase{"familyWithColonOrBracket", F, QStringLiteral("a:b{}"), std::nullopt},
                      StyleCase{"familyWithAngleBracket", F, QStringLiteral("Arial<script>"), std::nullopt},
                      StyleCase{"familyOneCharacter", F, QStringLiteral("A"), std::nullopt},
                      StyleCase{"familyOf79Characters", F, QString(79, QLatin1Char('a')),
                                QString(79, QLatin1Char('a'))},
                      StyleCase{"familyOf80Characters", F, QString(80, QLatin1Char('a')), std::nullopt},
                      StyleCase{"familyWithTrailingNewlineInside", F, QStringLiteral("Arial\nserif"), std::nullopt},
                      StyleCase{"sizeLowerCasedAndTrimmed", S, QStringLiteral(" 14PX "), QStringLiteral("14px")},
                      StyleCase{"sizeKeyword", S, QStringLiteral("X-Large"), QStringLiteral("x-large")},
                      StyleCase{"sizeWithDecimals", S, QStringLiteral("1.25rem"), QStringLiteral("1.25rem")},
                      StyleCase{"sizeThreeDigits", S, QStringLiteral("100px"), std::nullopt},
                      StyleCase{"sizeWithoutUnit", S, QStringLiteral("14"), std::nullopt},
                      StyleCase{"colorHexLowerCased", C, QStringLiteral("#FF0000"), QStringLiteral("#ff0000")},
                      StyleCase{"colorFiveHexDigitsPass", C, QStringLiteral("#12345"), QStringLiteral("#12345")},
                      StyleCase{"colorEightHexDigits", C, QStringLiteral("#11223344"), QStringLiteral("#11223344")},
                      StyleCase{"colorRgb", C, QStringLiteral("rgb(1, 2,3)"), QStringLiteral("rgb(1, 2,3)")},
                      StyleCase{"colorRgbFourNumbers", C, QStringLiteral("rgb(1,2,3,4)"), std::nullopt},
                      StyleCase{"colorName21Letters", C, QString(21, QLatin1Char('r')), std::nullopt},
                      StyleCase{"colorNameWithUrl", C, QStringLiteral("url(x)"), std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
