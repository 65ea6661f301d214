#pragma once

#include "core/Services/Completion.h"
#include "core/Services/SignInAccess.h"

#include <stdexcept>

namespace quillstead::test {

// A sign-in service with a settable token and e-mail, registered as the shared one for its life.
class FakeSignInAccess final : public SignInAccess
{
public:
    FakeSignInAccess() { setShared(this); }

    std::optional<QString> accessToken = QStringLiteral("test-access-token");
    std::optional<QString> email;
    bool refreshThrows = false;
    int refreshCalls = 0;
    // The refresh call with this number (1-based) waits until `release` completes: lets a test act
    // while a caller is suspended in its refresh.
    int holdCall = 0;
    Completion<bool> release;

    QCoro::Task<void> refreshIfNeeded() override
    {
        ++refreshCalls;
        if (refreshCalls == holdCall)
            co_await release.wait();
        if (refreshThrows)
            throw std::runtime_error("refresh refused");
        co_return;
    }
    std::optional<QString> readKeychainItem(const QString &name) override
    {
        return name == QStringLiteral("access_token") ? accessToken : std::nullopt;
    }
    std::optional<QString> emailCached() override { return email; }
};

} // namespace quillstead::test
