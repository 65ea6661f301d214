#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace quillstead {

// Reading the claims of an identity token (a JWT) without verifying its signature: the token
// names the user and carries the sign-in's nonce; nothing here trusts it for more.
namespace IdentityClaims {

// The payload of a token of exactly three dot-separated pieces (empty pieces dropped). Throws
// AuthError "Auth" -5 for another number of pieces, -6 for a payload that is not Base64url or not a
// JSON object, and a decoding AuthError with the JSON reader's message for malformed JSON.
QJsonObject decodeJwtPayload(const QString &token);
// A Base64url piece (padding added) decoded as a JSON object; none on any failure.
std::optional<QJsonObject> decodeBase64UrlJson(const QString &piece);

// "given_name" trimmed of blanks and tabs, else the first blank-separated word of "name".
std::optional<QString> firstName(const QJsonObject &claims);
// A claim that is non-empty text; another type or empty text counts as absent.
std::optional<QString> nonEmptyText(const QJsonObject &claims, const QString &name);
// The "sub" claim of a token that decodes; none otherwise.
std::optional<QString> subClaim(const QString &idToken);

} // namespace IdentityClaims

} // namespace quillstead
