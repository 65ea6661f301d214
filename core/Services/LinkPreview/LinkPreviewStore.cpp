/*
 * Keeps page metadata as compact JSON and pictures as raw bytes, each in a file found again by the
 * digest of its address. Both keepers go through write(), which makes the folder, writes the file
 * and then trims the folder by age; the readers open the file directly and change nothing. The
 * folder is asked for at each call, and an empty one turns reading into none and writing into
 * nothing.
 */
#include "core/Services/LinkPreview/LinkPreviewStore.h"

#include "core/Services/Coding/AtomicFile.h"
#include "core/Services/Coding/PrivateFiles.h"
#include "core/Services/Config/AppPaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace quillstead {

namespace {

std::optional<QByteArray> readWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // An empty file counts as nothing kept.
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

// Kept only as http or https, as the page reader keeps them.
QUrl webAddress(const QJsonValue &value)
{
    // A missing or non-text value becomes an empty string, which is no valid address, so the
    // result is an empty QUrl.
    const QUrl url(value.toString(), QUrl::StrictMode);
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == u"http" || scheme == u"https") ? url : QUrl();
}

} // namespace

LinkPreviewStore::LinkPreviewStore(QString folder, qint64 maxBytes)
    : m_folder([folder = std::move(folder)] { return folder; })
    , m_maxBytes(maxBytes)
{
}

LinkPreviewStore LinkPreviewStore::inCacheFolder()
{
    LinkPreviewStore store;
    store.m_folder = [] { return QDir(AppPaths::cache()).filePath(QStringLiteral("link-previews")); };
    return store;
}

// The name is 64 hex digits and the suffix, which keeps a page's record and a picture of the same
// address in separate files.
QString LinkPreviewStore::pathOf(const QString &folder, const QUrl &address, const char *suffix) const
{
    const QByteArray digest = QCryptographicHash::hash(address.toString().toUtf8(), QCryptographicHash::Sha256);
    return QDir(folder).filePath(QString::fromLatin1(digest.toHex()) + QLatin1String(suffix));
}

std::optional<LinkMetadata> LinkPreviewStore::metadata(const QUrl &page) const
{
    const QString folder = m_folder ? m_folder() : QString();
    if (folder.isEmpty())
        return std::nullopt;
    const std::optional<QByteArray> bytes = readWhole(pathOf(folder, page, ".json"));
    if (!bytes)
        return std::nullopt;
    // Text that is not JSON gives an empty object, whose empty "url" does not match a page with an
    // address.
    const QJsonObject object = QJsonDocument::fromJson(*bytes).object();
    // Another page whose digest collided, or a file that is not ours, is no answer.
    if (object.value(QStringLiteral("url")).toString() != page.toString())
        return std::nullopt;
    return LinkMetadata{page, object.value(QStringLiteral("title")).toString(),
                        webAddress(object.value(QStringLiteral("image"))),
                        webAddress(object.value(QStringLiteral("icon")))};
}

void LinkPreviewStore::keepMetadata(const LinkMetadata &metadata)
{
    QJsonObject object{{QStringLiteral("url"), metadata.url.toString()}, {QStringLiteral("title"), metadata.title}};
    if (!metadata.imageUrl.isEmpty())
        object.insert(QStringLiteral("image"), metadata.imageUrl.toString());
    if (!metadata.iconUrl.isEmpty())
        object.insert(QStringLiteral("icon"), metadata.iconUrl.toString());
    const QString folder = m_folder ? m_folder() : QString();
    write(folder, pathOf(folder, metadata.url, ".json"), QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<QByteArray> LinkPreviewStore::image(const QUrl &image) const
{
    const QString folder = m_folder ? m_folder() : QString();
    if (folder.isEmpty())
        return std::nullopt;
    return readWhole(pathOf(folder, image, ".image"));
}

void LinkPreviewStore::keepImage(const QUrl &image, const QByteArray &bytes)
{
    const QString folder = m_folder ? m_folder() : QString();
    // A picture above the limit is not written: as the newest file it would make trim() delete it
    // and every older one.
    if (!bytes.isEmpty() && bytes.size() <= m_maxBytes)
        write(folder, pathOf(folder, image, ".image"), bytes);
}

void LinkPreviewStore::write(const QString &folder, const QString &path, const QByteArray &bytes)
{
    if (folder.isEmpty() || !PrivateFiles::makeFolder(folder))
        return;
    // A preview not kept is fetched again next time: nothing to report.
    if (AtomicFile::writePrivate(path, bytes))
        return;
    trim(folder);
}

void LinkPreviewStore::trim(const QString &folder)
{
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Time); // newest first
    qint64 total = 0;
    // Sizes add up from the newest file, and removed files still count, so once the limit is
    // passed each older file goes too. With a limit of 10 and sizes 6, 5 and 1 the totals are 6,
    // 11 and 12: the last two are removed, though the 1 would fit beside the 6.
    for (const QFileInfo &file : files) {
        total += file.size();
        if (total > m_maxBytes)
            QFile::remove(file.filePath());
    }
}

} // namespace quillstead
