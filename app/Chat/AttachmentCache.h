#pragma once

#include "core/Chat/Model/AttachmentCap.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>

namespace quillstead {

// The local copies of chat attachments, shared by every account of the machine: the file's bytes
// under its id and a "<id>.meta.json" sidecar (ChatAttachmentMeta) beside it, in
// <Application Support>/attachments (0700, files 0600). Nothing is ever evicted. Ids come from the
// backend too, so one becomes a file name only when AccountScope::isUsableSegment accepts it.
class AttachmentCache
{
public:
    class CacheError : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    // Defined in the source file: an inline QString is initialised at start by every file that includes this.
    static const QString metaSuffix;

    // Creates the folder (best effort).
    explicit AttachmentCache(QString cacheDir = defaultCacheDir());
    static QString defaultCacheDir();

    const QString &cacheDir() const { return m_cacheDir; }

    // None for an id that cannot be a file name.
    std::optional<QString> dataPath(const QString &fileId) const;
    std::optional<QString> metaPath(const QString &fileId) const;

    // Atomic, 0600; the path written. Throws CacheError for an unusable id or a failed write.
    QString writeData(const QString &fileId, const QByteArray &bytes) const;
    // Best effort: every failure, an unusable id included, leaves things as they were.
    void writeMetaSidecar(const QString &fileId, const ChatAttachmentMeta &meta) const;
    // None when missing, unreadable or undecodable.
    std::optional<ChatAttachmentMeta> readMeta(const QString &fileId) const;

private:
    QString m_cacheDir;
};

} // namespace quillstead
