#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace quillstead {

// Rules about the application's URL scheme, through which sign-in callbacks arrive.
namespace AppURLScheme {

inline const QString defaultScheme = QStringLiteral("quillstead");
inline const QString debugScheme = QStringLiteral("quillstead-debug");

// The scheme of the redirect URI; "quillstead" when there is none, it does not parse, or its
// scheme is missing or empty.
QString scheme(const std::optional<QString> &redirectURI);
// scheme() of the configured COGNITO_REDIRECT_URI.
QString current();
// "quillstead-debug" when the redirect URI uses exactly that scheme, so the web application is told
// where to return; otherwise none.
std::optional<QString> handoffSchemeOverride(const std::optional<QString> &redirectURI);

} // namespace AppURLScheme

// The launch page of the web application, where the web hand-off sign-in starts.
namespace WebHandoffURL {

inline const QString path = QStringLiteral("/launch");

// The base without one trailing "/", then "/launch", with the query "state", "challenge", "nonce"
// and, when given and not empty, "scheme" (replacing any query of the base). None for an empty base
// or text that forms no URL.
std::optional<QUrl> make(const QString &webBaseURL, const QString &state, const QString &challenge,
                         const QString &nonce, const std::optional<QString> &scheme);

} // namespace WebHandoffURL

} // namespace quillstead
