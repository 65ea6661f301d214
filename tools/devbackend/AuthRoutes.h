#pragma once

#include <QString>

namespace quillstead::devbackend {

class DevBackend;

// The stand-in's one user, whose claims every identity token carries.
struct DevUser
{
    QString sub = QStringLiteral("dev-user-1");
    QString email = QStringLiteral("dev@quillstead.invalid");
    QString givenName = QStringLiteral("Dev");
    QString name = QStringLiteral("Dev User");
};

// Every refresh token issued so far stops working: the next refresh grant answers
// 400 {"error":"invalid_grant"}, as the identity pool does for a revoked session.
void revokeRefreshTokens(DevBackend &backend);
// Identity tokens issued from now on name this user.
void setDevUser(DevBackend &backend, const DevUser &user);

} // namespace quillstead::devbackend
