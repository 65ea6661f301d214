#include "core/Services/Coding/TypedstreamDecoder.h"

#include <QStringDecoder>

#include <cstring>

namespace quillstead::TypedstreamDecoder {

namespace {

constexpr qsizetype headerWindow = 16;
constexpr qsizetype latestHeaderStart = 4;
// How far past the class name the "+" type code may sit.
constexpr qsizetype typeCodeWindow = 24;

std::optional<QString> readString(QByteArrayView blob, qint64 start, qint64 length)
{
    if (length < 1 || length > maxTextBytes)
        return std::nullopt;
    // 64-bit sums of values below 2^33: no overflow, whatever the marker said.
    if (start < 0 || start + length > qint64(blob.size()))
        return std::nullopt;
    const QByteArrayView bytes = blob.sliced(qsizetype(start), qsizetype(length));
    QString text = QString::fromUtf8(bytes);
    // Invalid bytes come out as U+FFFD; only then is the strict decoder asked, since the text may
    // hold a real U+FFFD.
    if (!text.contains(QChar::ReplacementCharacter))
        return text;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> parseLengthPrefixedString(QByteArrayView blob, qsizetype after)
{
    const qsizetype size = blob.size();
    if (after >= size)
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const uchar *>(blob.data());
    const void *found = std::memchr(bytes + after, '+', size_t(qMin(typeCodeWindow, size - after)));
    if (!found)
        return std::nullopt;
    const qsizetype plus = static_cast<const uchar *>(found) - bytes;
    const qsizetype left = size - plus - 1; // bytes after the type code
    if (left < 1)
        return std::nullopt;
    const qint64 marker = bytes[plus + 1];
    if (marker <= 0x80)
        return readString(blob, plus + 2, marker);
    if (marker == 0x81) {
        if (left < 3)
            return std::nullopt;
        return readString(blob, plus + 4, qint64(bytes[plus + 2]) | qint64(bytes[plus + 3]) << 8);
    }
    if (marker == 0x82) {
        if (left < 5)
            return std::nullopt;
        const qint64 length = qint64(bytes[plus + 2]) | qint64(bytes[plus + 3]) << 8 | qint64(bytes[plus + 4]) << 16
            | qint64(bytes[plus + 5]) << 24;
        return readString(blob, plus + 6, length);
    }
    return std::nullopt;
}

// Where the first "NSMutableString" and the first "NSString" end (-1: none), in one pass over the
// "NS" pairs of the blob.
struct ClassNames
{
    qsizetype mutableEnd = -1;
    qsizetype plainEnd = -1;
};

ClassNames findClassNames(QByteArrayView blob)
{
    static constexpr QByteArrayView mutableName("NSMutableString");
    static constexpr QByteArrayView plainName("NSString");
    ClassNames names;
    const char *const begin = blob.data();
    const char *const end = begin + blob.size();
    const char *at = begin;
    while (at < end && (names.mutableEnd < 0 || names.plainEnd < 0)) {
        at = static_cast<const char *>(std::memchr(at, 'N', size_t(end - at)));
        if (!at)
            break;
        const qsizetype left = end - at;
        if (names.mutableEnd < 0 && left >= mutableName.size()
            && std::memcmp(at, mutableName.data(), size_t(mutableName.size())) == 0)
            names.mutableEnd = at - begin + mutableName.size();
        else if (names.plainEnd < 0 && left >= plainName.size()
                 && std::memcmp(at, plainName.data(), size_t(plainName.size())) == 0)
            names.plainEnd = at - begin + plainName.size();
        ++at;
    }
    return names;
}

} // namespace

std::optional<QString> decodeText(QByteArrayView blob)
{
    static constexpr QByteArrayView header("streamtyped");
    if (blob.size() <= headerWindow)
        return std::nullopt;
    // The first occurrence in the window starts at or before latestHeaderStart exactly when one of
    // these offsets holds it.
    bool headed = false;
    for (qsizetype offset = 0; offset <= latestHeaderStart && !headed; ++offset)
        headed = std::memcmp(blob.data() + offset, header.data(), size_t(header.size())) == 0;
    if (!headed)
        return std::nullopt;
    const ClassNames names = findClassNames(blob);
    if (names.mutableEnd >= 0) {
        if (std::optional<QString> text = parseLengthPrefixedString(blob, names.mutableEnd))
            return text;
    }
    if (names.plainEnd >= 0)
        return parseLengthPrefixedString(blob, names.plainEnd);
    return std::nullopt;
}

} // namespace quillstead::TypedstreamDecoder
