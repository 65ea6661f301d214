/*
 * Parses decimal text into a qint64 through one template shared by both overloads, with unit()
 * turning a QChar or a byte into the same char16_t. The value is built below zero and its sign
 * settled at the end.
 */
#include "core/Services/Coding/DecimalNumber.h"

#include <limits>

namespace quillstead::DecimalNumber {

namespace {

char16_t unit(QChar c)
{
    return c.unicode();
}

char16_t unit(char c)
{
    return char16_t(uchar(c));
}

template <typename Text>
std::optional<qint64> parseText(const Text &text, Sign sign)
{
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty()) {
        const char16_t first = unit(text[0]);
        if (first == u'+' || (first == u'-' && sign == Sign::plusOrMinus)) {
            negative = first == u'-';
            i = 1;
        }
    }
    if (i == text.size())
        return std::nullopt;
    // Accumulated as a negative number: its range reaches one further than the positive one.
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = unit(text[i]);
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = int(c - u'0');
        // Tested before the multiplication, which would overflow. With value -922337203685477580,
        // digit 8 passes and lands on the lowest qint64, while 9 is refused.
        if (value < (lowest + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // The lowest value has no positive counterpart, so 9223372036854775808 without a minus gives
    // none.
    if (value == lowest)
        return std::nullopt;
    return -value;
}

} // namespace

std::optional<qint64> parse(QStringView text, Sign sign)
{
    return parseText(text, sign);
}

std::optional<qint64> parse(QByteArrayView text, Sign sign)
{
    return parseText(text, sign);
}

} // namespace quillstead::DecimalNumber
