#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace quillstead {

// What the diagnostics uploads and the feedback client need of the sign-in service: refresh the
// tokens when due, read a stored token, and the cached e-mail address. The sign-in service
// implements it and registers itself with setShared(); until it exists, nobody counts as signed in.
// Main thread only.
class SignInAccess
{
public:
    virtual ~SignInAccess();

    // The registered service, held weakly: nullptr before it is created and after it is destroyed.
    static SignInAccess *shared();
    static void setShared(SignInAccess *service);

    // Refreshes the access and identity tokens when they are about to expire. May throw; callers
    // here ignore its failure and read the token anyway.
    virtual QCoro::Task<void> refreshIfNeeded() = 0;
    // A stored token by item name ("access_token"); nothing when missing or unreadable.
    virtual std::optional<QString> readKeychainItem(const QString &name) = 0;
    // The "email" claim of the stored identity token; no network access.
    virtual std::optional<QString> emailCached() = 0;
};

} // namespace quillstead
