#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QStringView>

#include <optional>

namespace quillstead::Base64Text {

// Standard base64 with padding, nothing else: the bytes, or none. Accepts exactly what
// QByteArray::fromBase64Encoding accepts with AbortOnBase64DecodingErrors at a length that is a
// multiple of four, and gives the same bytes; in UTF-16 text a character beyond Latin-1 is refused
// like any other outside the alphabet.
std::optional<QByteArray> strictDecode(QLatin1StringView text);
std::optional<QByteArray> strictDecode(QStringView text);

// For decoding straight into a larger buffer: the size strictDecode would give (none for a length
// that is no multiple of four), and the decoding into that much room, false where strictDecode
// gives none.
std::optional<qsizetype> strictDecodedSize(QStringView text);
bool strictDecodeInto(QStringView text, char *out);

} // namespace quillstead::Base64Text
