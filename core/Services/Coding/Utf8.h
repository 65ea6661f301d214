#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <optional>

namespace quillstead {

// Bytes as UTF-8 text; none when they are not valid UTF-8 (a cut multi-byte character included).
inline std::optional<QString> decodeUtf8Strict(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// At most `maxBytes` bytes from the start, cut before a multi-byte character that the limit would
// split, so that a valid UTF-8 text stays valid.
inline QByteArray utf8Head(const QByteArray &bytes, qsizetype maxBytes)
{
    if (bytes.size() <= maxBytes)
        return bytes;
    qsizetype end = qMax<qsizetype>(0, maxBytes);
    // The first byte left out continues a character: cut before that character's lead byte.
    for (int back = 0; back < 3 && end > 0 && (static_cast<uchar>(bytes[end]) & 0xC0) == 0x80; ++back)
        --end;
    return bytes.left(end);
}

} // namespace quillstead
