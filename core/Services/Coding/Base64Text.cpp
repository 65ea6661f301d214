/*
 * Decodes padded base64 from Latin-1 or UTF-16 text with one set of templates. The public
 * functions check that the length is a multiple of four before anything is decoded, and the
 * helpers rely on that: they read whole groups of four and look back from the end for padding.
 */
#include "core/Services/Coding/Base64Text.h"

#include <array>

namespace quillstead::Base64Text {

namespace {

constexpr signed char base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<signed char>(c - 'A');
    if (c >= 'a' && c <= 'z')
        return static_cast<signed char>(c - 'a' + 26);
    if (c >= '0' && c <= '9')
        return static_cast<signed char>(c - '0' + 52);
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Built at compile time; the -1 entries mark characters outside the alphabet, '=' among them.
constexpr auto base64Values = [] {
    std::array<signed char, 256> values{};
    for (int c = 0; c < 256; ++c)
        values[c] = base64Value(char(c));
    return values;
}();

template <typename Char>
int base64ValueOf(Char c)
{
    if constexpr (sizeof(Char) == 1)
        return base64Values[uchar(c)];
    else
        return c < 256 ? base64Values[c] : -1;
}

template <typename Char>
int paddingOf(const Char *p, qsizetype size)
{
    // The empty text must leave here, since the lines below look back from the end.
    if (size == 0 || p[size - 1] != '=')
        return 0;
    return p[size - 2] == '=' ? 2 : 1;
}

template <typename Char>
bool decodeBase64(const Char *p, qsizetype size, char *o)
{
    const int padding = paddingOf(p, size);
    const qsizetype full = padding ? size - 4 : size;
    for (qsizetype i = 0; i < full; i += 4) {
        const int a = base64ValueOf(p[i]), b = base64ValueOf(p[i + 1]), c = base64ValueOf(p[i + 2]),
                  d = base64ValueOf(p[i + 3]);
        // A single -1 makes the combined value negative, so one test covers four characters.
        if ((a | b | c | d) < 0)
            return false;
        const quint32 group = quint32(a) << 18 | quint32(b) << 12 | quint32(c) << 6 | quint32(d);
        *o++ = char(group >> 16);
        *o++ = char(group >> 8);
        *o++ = char(group);
    }
    if (padding) {
        const Char *q = p + size - 4;
        const int a = base64ValueOf(q[0]), b = base64ValueOf(q[1]);
        // With "QQ==" both values are 16, the group is 0x410000 and the one byte written is 0x41.
        const int c = padding == 1 ? base64ValueOf(q[2]) : 0;
        if ((a | b | c) < 0)
            return false;
        const quint32 group = quint32(a) << 18 | quint32(b) << 12 | quint32(c) << 6;
        *o++ = char(group >> 16);
        if (padding == 1)
            *o++ = char(group >> 8);
    }
    return true;
}

template <typename Char>
std::optional<QByteArray> decodedBase64(const Char *p, qsizetype size)
{
    if (size % 4 != 0)
        return std::nullopt;
    // Eight characters ending in "==" need 8 / 4 * 3 - 2 = 4 bytes.
    QByteArray out(size / 4 * 3 - paddingOf(p, size), Qt::Uninitialized);
    if (!decodeBase64(p, size, out.data()))
        return std::nullopt;
    return out;
}

} // namespace

std::optional<QByteArray> strictDecode(QLatin1StringView text)
{
    return decodedBase64(text.data(), text.size());
}

std::optional<QByteArray> strictDecode(QStringView text)
{
    return decodedBase64(text.utf16(), text.size());
}

std::optional<qsizetype> strictDecodedSize(QStringView text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    return text.size() / 4 * 3 - paddingOf(text.utf16(), text.size());
}

// A false result can leave the groups before the bad one already written to out.
bool strictDecodeInto(QStringView text, char *out)
{
    return text.size() % 4 == 0 && decodeBase64(text.utf16(), text.size(), out);
}

} // namespace quillstead::Base64Text
