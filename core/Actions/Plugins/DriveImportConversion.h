#pragma once

// Which uploaded types Drive turns into a Google Doc, and the name such a file gets there.

#include <QString>

#include <optional>

namespace quillstead::DriveImportConversion {

inline const QString googleDocMime = QStringLiteral("application/vnd.google-apps.document");

// The Google type Drive converts `source` into, or nothing: parameters after ";" are cut, spaces and
// tabs trimmed, case ignored.
std::optional<QString> targetMime(const std::optional<QString> &source);
// A converted file loses its ".md", ".markdown", ".htm" or ".html"; otherwise, or when nothing would
// remain, the name is returned as it is.
QString convertedName(const QString &name, const std::optional<QString> &sourceMime);

} // namespace quillstead::DriveImportConversion
