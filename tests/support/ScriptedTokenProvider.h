#pragma once

#include "core/Services/Account/AuthTokenProviding.h"

#include <deque>
#include <stdexcept>

namespace quillstead::test {

// A sign-in service with tokens set by hand. forceRefresh() plays `refreshResults` in order (then
// fails) and, when it succeeds, moves to the next pair of `refreshedTokens`. The stored access
// items are `accessToken` and `idToken`; refreshIfNeeded() counts its calls and throws when
// `refreshIfNeededThrows` is set.
class ScriptedTokenProvider final : public AuthTokenProviding
{
public:
    std::optional<QString> idToken = QStringLiteral("id-1");
    std::optional<QString> accessToken = QStringLiteral("access-1");
    std::deque<bool> refreshResults;
    std::deque<std::pair<QString, QString>> refreshedTokens; // (id, access)

    int idTokenCalls = 0;
    int accessTokenCalls = 0;
    int forcedRefreshes = 0;
    int sessionExpiredMarks = 0;
    int refreshIfNeededCalls = 0;
    bool refreshIfNeededThrows = false;

    QCoro::Task<std::optional<QString>> validIdToken() override
    {
        ++idTokenCalls;
        // A copy: GCC 12 moves from a member named in co_return.
        std::optional<QString> token = idToken;
        co_return token;
    }
    QCoro::Task<std::optional<QString>> validAccessToken() override
    {
        ++accessTokenCalls;
        std::optional<QString> token = accessToken;
        co_return token;
    }
    QCoro::Task<bool> forceRefresh() override
    {
        ++forcedRefreshes;
        if (refreshResults.empty())
            co_return false;
        const bool ok = refreshResults.front();
        refreshResults.pop_front();
        if (ok && !refreshedTokens.empty()) {
            idToken = refreshedTokens.front().first;
            accessToken = refreshedTokens.front().second;
            refreshedTokens.pop_front();
        }
        co_return ok;
    }
    void markSessionExpired() override { ++sessionExpiredMarks; }
    QCoro::Task<void> refreshIfNeeded() override
    {
        ++refreshIfNeededCalls;
        if (refreshIfNeededThrows)
            throw std::runtime_error("refresh failed");
        co_return;
    }
    std::optional<QString> readKeychainItem(const QString &name) override
    {
        if (name == QStringLiteral("access_token"))
            return accessToken;
        return name == QStringLiteral("id_token") ? idToken : std::nullopt;
    }
    std::optional<QString> emailCached() override { return std::nullopt; }
};

// Installs the provider as the registered sign-in service for the scope.
class ScopedTokenProvider
{
public:
    ScriptedTokenProvider provider;

private:
    SharedInstance<AuthTokenProviding>::ScopedOverride m_override{&provider};
};

} // namespace quillstead::test
