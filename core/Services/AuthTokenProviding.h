#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace quillstead {

// The token interface of every backend client. The sign-in service implements it; clients of the
// app layer reach it through AuthService::shared(), core clients through AuthBridge::shared().
// Call it on the main thread: the sign-in service lives there and resumes its callers there.
class AuthTokenProviding
{
public:
    // Leaves AuthBridge when it still points here, so the bridge never holds a dead provider.
    virtual ~AuthTokenProviding();

    // Refreshes first when the tokens expire within 60 seconds (one refresh for all callers), then
    // gives the stored identity token without checking its expiry: after a failed refresh the caller
    // gets the old token and the backend's 401 leads it to forceRefresh(). None once signed out.
    // Never fails.
    virtual QCoro::Task<std::optional<QString>> validIdToken() = 0;
    // The same for the access token.
    virtual QCoro::Task<std::optional<QString>> validAccessToken() = 0;
    // After the backend refused a token: one refresh whatever the expiry (joining one in flight);
    // true when it succeeded. False without a stored refresh token. Never fails.
    virtual QCoro::Task<bool> forceRefresh() = 0;
    // The refusal persists after forceRefresh(): signs the session out without touching the stored
    // tokens (the next launch decides again from them).
    virtual void markSessionExpired() = 0;
};

// The process-wide, non-owning reference through which core clients reach the token provider of
// the app layer. The coordinator assigns it once, on the main thread, to its sign-in service; it
// reads nullptr before that and after the provider is destroyed.
namespace AuthBridge {

AuthTokenProviding *shared();
void setShared(AuthTokenProviding *provider);

} // namespace AuthBridge

} // namespace quillstead
