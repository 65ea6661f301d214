#pragma once

#include "core/Services/Account/AuthTokenProviding.h"
#include "core/Services/Async/Completion.h"

#include <stdexcept>

namespace quillstead::test {

// A sign-in service with a settable stored token and e-mail, registered as the sign-in service for
// its life. The identity and access tokens it hands out are the stored access token; it never
// refreshes by force.
class FakeSignInAccess final : public AuthTokenProviding
{
public:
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

    QCoro::Task<std::optional<QString>> validIdToken() override
    {
        std::optional<QString> token = accessToken; // a copy: GCC 12 moves from a member named in co_return
        co_return token;
    }
    QCoro::Task<std::optional<QString>> validAccessToken() override
    {
        std::optional<QString> token = accessToken;
        co_return token;
    }
    QCoro::Task<bool> forceRefresh() override { co_return false; }
    void markSessionExpired() override { }

private:
    SharedInstance<AuthTokenProviding>::ScopedOverride m_override{this};
};

} // namespace quillstead::test
