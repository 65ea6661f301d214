#pragma once

#include "core/Services/LinkPreview/LinkMetadata.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace quillstead {

// Link previews kept across runs: a page's metadata and the bytes of its picture and icon, one file
// each, named by the SHA-256 of the address (an address never becomes a path), in one folder of at
// most `maxBytes`, the least recently written dropped first. Every failure reads as nothing kept.
class LinkPreviewStore
{
public:
    static constexpr qint64 defaultMaxBytes = 32LL * 1024 * 1024;

    // Keeps nothing.
    LinkPreviewStore() = default;
    explicit LinkPreviewStore(QString folder, qint64 maxBytes = defaultMaxBytes);
    // "link-previews" in the application's cache folder, looked up at each use.
    static LinkPreviewStore inCacheFolder();

    std::optional<LinkMetadata> metadata(const QUrl &page) const;
    void keepMetadata(const LinkMetadata &metadata);
    std::optional<QByteArray> image(const QUrl &image) const;
    void keepImage(const QUrl &image, const QByteArray &bytes);

private:
    QString pathOf(const QString &folder, const QUrl &address, const char *suffix) const;
    void write(const QString &folder, const QString &path, const QByteArray &bytes);
    void trim(const QString &folder);

    std::function<QString()> m_folder; // empty: nothing kept
    qint64 m_maxBytes = defaultMaxBytes;
};

} // namespace quillstead
