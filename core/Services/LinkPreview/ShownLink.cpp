/*
 * Drops the tracking items from a link's query and returns the rest as text; tracks() decides by
 * an item's name, never by its value.
 */
#include "core/Services/LinkPreview/ShownLink.h"

#include <QUrlQuery>

#include <array>

namespace quillstead::ShownLink {

namespace {

bool tracks(const QString &key)
{
    static constexpr std::array kExact{u"fbclid", u"gclid", u"dclid",  u"msclkid", u"mc_cid", u"mc_eid",
                                       u"igshid", u"yclid", u"_hsenc", u"_hsmi",   u"mkt_tok"};
    const QString lower = key.toLower();
    if (lower.startsWith(u"utm_"))
        return true;
    for (const char16_t *exact : kExact) {
        if (lower == QStringView(exact))
            return true;
    }
    return false;
}

} // namespace

QString withoutTracking(const QUrl &url)
{
    if (!url.hasQuery())
        return url.toString();
    QUrlQuery query(url);
    bool removed = false;
    // queryItems() returns a list of its own, so removing items from query does not disturb the
    // loop.
    for (const auto &[key, value] : query.queryItems(QUrl::FullyEncoded)) {
        // The name is decoded for the test, but removed in the encoded form in which it was
        // listed.
        if (tracks(QUrl::fromPercentEncoding(key.toUtf8()))) {
            query.removeAllQueryItems(key);
            removed = true;
        }
    }
    if (!removed)
        return url.toString();
    // A query of "id=7&utm_source=x&fbclid=y" ends as "id=7".
    QUrl shown = url;
    // A null query drops the "?" as well.
    shown.setQuery(query.isEmpty() ? QString() : query.query(QUrl::FullyEncoded));
    return shown.toString();
}

} // namespace quillstead::ShownLink
