/*
 * Works out which URL scheme sign-in callbacks use and builds the address of the web launch page
 * that starts the hand-off.
 */
#include "core/Services/Account/WebHandoffURL.h"

#include "core/Services/Config/AppConfig.h"

#include "core/Services/Http/QueryItems.h"

namespace quillstead {

QString AppURLScheme::scheme(const std::optional<QString> &redirectURI)
{
    if (!redirectURI)
        return defaultScheme;
    const QUrl url(*redirectURI, QUrl::StrictMode);
    // QUrl accepts relative text as valid, so the scheme is checked separately.
    if (!url.isValid() || url.scheme().isEmpty())
        return defaultScheme;
    return url.scheme();
}

QString AppURLScheme::current()
{
    return scheme(AppConfig::shared().raw(AppConfig::CognitoRedirectUri));
}

std::optional<QString> AppURLScheme::handoffSchemeOverride(const std::optional<QString> &redirectURI)
{
    if (!redirectURI)
        return std::nullopt;
    const QUrl url(*redirectURI, QUrl::StrictMode);
    // QUrl lower-cases the scheme while parsing, so the redirect URI's letter case does not affect
    // this match.
    if (url.isValid() && url.scheme() == debugScheme)
        return debugScheme;
    return std::nullopt;
}

std::optional<QUrl> WebHandoffURL::make(const QString &webBaseURL, const QString &state, const QString &challenge,
                                        const QString &nonce, const std::optional<QString> &scheme)
{
    if (webBaseURL.isEmpty())
        return std::nullopt;
    QString base = webBaseURL;
    // Removes one slash only: a base ending in "/app/" leads to "/app/launch", but one ending in
    // "/app//" to "/app//launch".
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QUrl url(base + path, QUrl::StrictMode);
    // Without these checks a base lacking its scheme would pass as a relative URL.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    QueryItems::Items items = {
        {QStringLiteral("state"), state}, {QStringLiteral("challenge"), challenge}, {QStringLiteral("nonce"), nonce}};
    if (scheme && !scheme->isEmpty())
        items.append({QStringLiteral("scheme"), *scheme});
    return QueryItems::withQuery(url, items);
}

} // namespace quillstead
