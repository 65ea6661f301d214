#pragma once

#include "core/Services/Config/SharedInstance.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace quillstead {

// The sign-in service as every backend client and diagnostics upload sees it. The sign-in service
// implements it and registers itself through SharedInstance<AuthTokenProviding>; until then, and
// after it is destroyed, nobody counts as signed in. Tests install their own with ScopedOverride.
// Call it on the main thread: the sign-in service lives there and resumes its callers there.
class AuthTokenProviding
{
public:
    // The registered service, or nullptr.
    static AuthTokenProviding *registered() { return SharedInstance<AuthTokenProviding>::find(); }

    // Leaves the registration when it still points here, so it never holds a dead service.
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

    // Refreshes the access and identity tokens when they are about to expire. May throw; the
    // diagnostics uploads ignore its failure and read the stored token anyway.
    virtual QCoro::Task<void> refreshIfNeeded() = 0;
    // A stored token by item name ("access_token"); nothing when missing or unreadable.
    virtual std::optional<QString> readKeychainItem(const QString &name) = 0;
    // The "email" claim of the stored identity token; no network access.
    virtual std::optional<QString> emailCached() = 0;
};

} // namespace quillstead
