#pragma once

// The plain text of a message body archived as an attributed string in the old "streamtyped"
// archive: the string object's class name, then within a few bytes a "+" type code, a length marker
// and that many UTF-8 bytes. Attributes, fonts and links are not read; no general archive parser.
// Every length is checked against the bytes left before anything is read, the work is one pass over
// the blob, and a blob that does not fit the pattern gives none. Pure; any thread.

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace quillstead::TypedstreamDecoder {

// Longest text taken from a blob, in bytes.
inline constexpr qint64 maxTextBytes = 999'999;

std::optional<QString> decodeText(QByteArrayView blob);

} // namespace quillstead::TypedstreamDecoder
