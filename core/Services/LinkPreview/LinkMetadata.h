#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace quillstead {

// What a link preview card shows of a web page: read from its <title>, "og:title", "og:image" and
// its declared icon, with relative addresses resolved against the page.
struct LinkMetadata
{
    QUrl url;
    QString title; // "og:title", else <title>; may be empty
    QUrl imageUrl;
    QUrl iconUrl;

    bool operator==(const LinkMetadata &) const = default;
};

namespace LinkMetadataParsing {

// Reads the page's head (tags after </head> are not looked at). Never fails: a page without any of
// them yields only `url`. Only http and https image and icon addresses are kept.
LinkMetadata parse(const QByteArray &html, const QUrl &pageUrl);

} // namespace LinkMetadataParsing

} // namespace quillstead
