#include "core/Services/Http/QueryItems.h"

#include <QUrlQuery>

namespace quillstead {

namespace {
QByteArray component(const QString &text)
{
    return QUrl::toPercentEncoding(text, "!$'()*,;:@/?");
}

// Decoded here rather than by QUrl, whose decoder turns Unicode noncharacters into U+FFFD, so a value
// comes back exactly as it was written.
QString decoded(const QString &encoded)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(encoded.toLatin1()));
}
} // namespace

QByteArray QueryItems::encode(const Items &items)
{
    QByteArray query;
    for (const auto &[name, value] : items) {
        if (!query.isEmpty())
            query += '&';
        query += component(name) + '=' + component(value);
    }
    return query;
}

QUrl QueryItems::withQuery(const QUrl &url, const Items &items)
{
    QUrl result = url;
    result.setQuery(QString::fromLatin1(encode(items)), QUrl::StrictMode);
    return result;
}

std::optional<QString> QueryItems::firstValue(const QUrl &url, const QString &name)
{
    if (!url.hasQuery())
        return std::nullopt;
    const QUrlQuery query(url);
    for (const auto &[key, value] : query.queryItems(QUrl::FullyEncoded)) {
        if (decoded(key) == name) {
            QString text = decoded(value);
            return text.isEmpty() ? std::nullopt : std::optional<QString>(std::move(text));
        }
    }
    return std::nullopt;
}

} // namespace quillstead
