#pragma once

#include <QHash>
#include <QString>

namespace quillstead {

// The file side of an attachment preview: which block shows a file, its size text, the first lines
// of a text file, and the copy of a cached file under a name with an extension that matches its
// type, so that the default application recognises it.
namespace AttachmentFiles {

enum class Kind { image, pdf, video, audio, text, file };

inline const QString fallbackMime = QStringLiteral("application/octet-stream");
inline const QString fallbackName = QStringLiteral("Attachment");

// Lower-case MIME type to extension without the dot.
const QHash<QString, QString> &extForMime();

// Case-sensitive on the MIME type, as stored.
Kind kindOf(const QString &mimeType);

// "" for a size of 0 or less.
QString formattedSize(qint64 sizeBytes);

struct Snippet
{
    QString text;
    bool truncated = false;
    bool operator==(const Snippet &) const = default;
};
// Reads at most maxBytes + 1 bytes: UTF-8, else Latin-1; a line feed of CR LF does not split. Blocks
// on the disk: callers run it off the GUI thread.
Snippet readSnippet(const QString &path, int maxLines = 50, qint64 maxBytes = 16384);

// The display name reduced to a name a file can have in one folder: its last path component (either
// separator), without control characters and leading dots; empty when nothing is left.
QString safeFileName(const QString &displayName);

// The folder of named copies beside the attachment cache folder: private to the user.
QString copiesFolder(const QString &cacheDir);

// The copy of `cachedPath` named by the display name (or the file id) plus the extension of its
// MIME type when it has none, in copiesFolder/<fileId>; made when missing, never overwritten.
// `cachedPath` itself when no extension is known, the id is not one the store accepts, the target
// would leave its folder or the copy fails.
QString correctlyNamedPath(const QString &cachedPath, const QString &filename, const QString &fileId,
                           const QString &mimeType, const QString &copiesRoot);

} // namespace AttachmentFiles

} // namespace quillstead
