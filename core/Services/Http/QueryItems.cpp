#include "core/Services/Http/QueryItems.h"

#include <QUrlQuery>

namespace quillstead {

namespace {
QByteArray component(const QString &text)
{
    return QUrl::toPercentEncoding(text, "!$'()*,;:@/?");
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
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == name)
            return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    }
    return std::nullopt;
}

} // namespace quillstead
