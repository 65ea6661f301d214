#include "core/Services/Coding/Utf16.h"

#include <cstring>

namespace quillstead::Utf16 {

namespace {

bool isSurrogate(char16_t unit)
{
    return (unit & 0xF800) == 0xD800;
}

bool isHigh(char16_t unit)
{
    return (unit & 0xFC00) == 0xD800;
}

bool isLow(char16_t unit)
{
    return (unit & 0xFC00) == 0xDC00;
}

// From `from` on, the first surrogate unit, paired or not; -1 when none. Four units at a time: the
// passes call this on every reply they read, and almost no reply holds a surrogate.
qsizetype nextSurrogate(const char16_t *units, qsizetype size, qsizetype from)
{
    constexpr quint64 lanes = 0x0001000100010001ULL;
    qsizetype at = from;
    for (; at + 4 <= size; at += 4) {
        quint64 word;
        std::memcpy(&word, units + at, sizeof word);
        // A lane is zero exactly where its unit is a surrogate (0xD800-0xDFFF).
        const quint64 marked = (word & (0xF800 * lanes)) ^ (0xD800 * lanes);
        if (((marked - lanes) & ~marked & (0x8000 * lanes)) != 0)
            break;
    }
    for (; at < size; ++at) {
        if (isSurrogate(units[at]))
            return at;
    }
    return -1;
}

// From `from` on, the first surrogate that is not half of a pair; -1 when none.
qsizetype nextLone(const char16_t *units, qsizetype size, qsizetype from)
{
    for (qsizetype at = nextSurrogate(units, size, from); at >= 0 && at < size;
         at = nextSurrogate(units, size, at + 1)) {
        if (isHigh(units[at]) && at + 1 < size && isLow(units[at + 1])) {
            ++at;
            continue;
        }
        return at;
    }
    return -1;
}

} // namespace

qsizetype firstLoneSurrogate(QStringView text)
{
    return nextLone(text.utf16(), text.size(), 0);
}

void replaceLoneSurrogates(QString &text)
{
    qsizetype at = firstLoneSurrogate(text);
    if (at < 0)
        return;
    char16_t *units = reinterpret_cast<char16_t *>(text.data()); // detaches once
    const qsizetype size = text.size();
    for (; at >= 0; at = nextLone(units, size, at + 1))
        units[at] = QChar::ReplacementCharacter;
}

QString replacingLoneSurrogates(const QString &text)
{
    QString out = text;
    replaceLoneSurrogates(out);
    return out;
}

} // namespace quillstead::Utf16
