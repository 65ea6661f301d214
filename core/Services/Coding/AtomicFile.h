#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quillstead {

// Whole-file writes that never leave a partial file in place of the old one: the bytes go to a
// temporary file beside the target, which replaces the target only when every byte is written and
// flushed. On any failure the old file (or its absence) stays as it was, and the failed write waits in
// StorageHealth for a later try (a file written again or removed meanwhile is not written by it).
namespace AtomicFile {

// The text of the failure ("cannot write <path>: <reason>"); nothing when the file was replaced.
// The folder must exist.
[[nodiscard]] std::optional<QString> write(const QString &path, const QByteArray &bytes);

// The device the bytes pass through on their way into the open temporary file; tests put a failing
// device here.
using Passage = std::function<std::unique_ptr<QIODevice>(QIODevice &file)>;
[[nodiscard]] std::optional<QString> write(const QString &path, const QByteArray &bytes, const Passage &passage);

// The same for a file only its owner may read (0600): restricted before the first byte, so the text is
// never readable by others, not even briefly, and kept so when an older file had another mode.
[[nodiscard]] std::optional<QString> writePrivate(const QString &path, const QByteArray &bytes);

// writePrivate for a file other programs write too: a failed write is not kept for a later try, since
// by then its bytes may be older than the file. Its writer reads the file again and writes anew.
[[nodiscard]] std::optional<QString> writePrivateOnce(const QString &path, const QByteArray &bytes);

// A kept file that could not be read goes aside as "<name>.damaged-<time>" beside it (never written
// over, never removed); the path it now has, or nothing when it could neither be renamed nor copied.
[[nodiscard]] std::optional<QString> moveAside(const QString &path, const QDateTime &now);

} // namespace AtomicFile

} // namespace quillstead
