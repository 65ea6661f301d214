/*
 * Keeps an attachment as two neighbouring files, its bytes and a JSON sidecar. Reads and writes
 * get their paths from dataPath and metaPath, which apply the same id check, so an unusable id
 * never reaches the disk. Failing to write bytes throws, while sidecar failures end quietly,
 * because an attachment can be used without its metadata.
 */
#include "app/Chat/AttachmentCache.h"

#include "core/Services/Account/AccountScope.h"
#include "core/Services/Coding/AtomicFile.h"
#include "core/Services/Coding/PrivateFiles.h"
#include "core/Services/Config/AppPaths.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QDir>
#include <QFile>

namespace quillstead {

const QString AttachmentCache::metaSuffix = QStringLiteral(".meta.json");

AttachmentCache::AttachmentCache(QString cacheDir)
    : m_cacheDir(std::move(cacheDir))
{
    PrivateFiles::makeFolder(m_cacheDir);
}

QString AttachmentCache::defaultCacheDir()
{
    return QDir(AppPaths::applicationSupport()).filePath(QStringLiteral("attachments"));
}

std::optional<QString> AttachmentCache::dataPath(const QString &fileId) const
{
    if (!AccountScope::isUsableSegment(fileId))
        return std::nullopt;
    return QDir(m_cacheDir).filePath(fileId);
}

std::optional<QString> AttachmentCache::metaPath(const QString &fileId) const
{
    if (!AccountScope::isUsableSegment(fileId))
        return std::nullopt;
    // An accepted id "abc" gives "abc.meta.json", next to the data file "abc".
    return QDir(m_cacheDir).filePath(fileId + metaSuffix);
}

QString AttachmentCache::writeData(const QString &fileId, const QByteArray &bytes) const
{
    const auto path = dataPath(fileId);
    if (!path)
        throw CacheError("an attachment id that is not a single plain file name is refused");
    // writePrivate returns a value only on failure, and that value is the reason.
    if (const auto failure = AtomicFile::writePrivate(*path, bytes))
        throw CacheError(("attachment write failed: " + *failure).toStdString());
    return *path;
}

void AttachmentCache::writeMetaSidecar(const QString &fileId, const ChatAttachmentMeta &meta) const
{
    const auto path = metaPath(fileId);
    if (!path)
        return;
    QByteArray json;
    // Encoding comes before the file is touched, so metadata that cannot be encoded leaves an
    // earlier sidecar in place.
    try {
        json = JsonEncoder::plain().encode(meta);
    } catch (const EncodingError &) {
        return;
    }
    if (const auto failure = AtomicFile::writePrivate(*path, json))
        qCWarning(Log::attachment, "meta sidecar not saved: %s", qUtf8Printable(*failure));
}

std::optional<ChatAttachmentMeta> AttachmentCache::readMeta(const QString &fileId) const
{
    const auto path = metaPath(fileId);
    if (!path)
        return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A damaged sidecar counts as a missing one, which lets ensureCached replace it.
    try {
        return JsonDecoder::plain().decode<ChatAttachmentMeta>(file.readAll());
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}

} // namespace quillstead
