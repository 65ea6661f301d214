#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringView>
#include <QUrl>

class QTextDocument;

namespace quillstead {

// Web links in message text: the addresses a message row previews, and anchors for the addresses a
// rendered message shows without link syntax. Callable from any thread.
namespace LinkExtraction {

// A web address found in plain text: its UTF-16 range and the URL it stands for.
struct DetectedLink
{
    qsizetype start = 0;
    qsizetype length = 0;
    QUrl url;

    bool operator==(const DetectedLink &) const = default;
};

// Results of urls() by whole text, emptied at once when full rather than aged entry by entry.
class UrlCache
{
public:
    static constexpr qsizetype capacity = 2000;

    QList<QUrl> urls(const QString &text);
    qsizetype size() const;

private:
    mutable QMutex m_lock;
    QHash<QString, QList<QUrl>> m_entries;
};

// The http, https and "www." addresses of the text in text order ("www." ones as http).
QList<DetectedLink> detect(QStringView text);
// Markdown link targets first, then the other detected addresses; each address once.
QList<QUrl> extract(const QString &text);
// extract() through the process-wide cache.
QList<QUrl> urls(const QString &text);
// Gives every detected address that is not already a link throughout an anchor to its URL.
void decorateBareUrls(QTextDocument &document);

} // namespace LinkExtraction

} // namespace quillstead
