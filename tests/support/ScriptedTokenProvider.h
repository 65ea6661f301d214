#pragma once

#include "core/Services/AuthTokenProviding.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace quillstead::test {

// A token provider whose answers the test sets, counting every call. While it lives it is the
// provider behind AuthBridge.
class ScriptedTokenProvider final : public AuthTokenProviding
{
public:
    ScriptedTokenProvider() { AuthBridge::setShared(this); }
    ~ScriptedTokenProvider() override = default; // the base leaves the bridge

    std::optional<QString> idToken = QStringLiteral("id-token-1");
    std::optional<QString> accessToken = QStringLiteral("access-token-1");
    // What forceRefresh() answers; on success the tokens become these.
    bool refreshSucceeds = false;
    std::optional<QString> refreshedIdToken = QStringLiteral("id-token-2");
    std::optional<QString> refreshedAccessToken = QStringLiteral("access-token-2");

    int idTokenCalls = 0;
    int accessTokenCalls = 0;
    int forceRefreshCalls = 0;
    int markSessionExpiredCalls = 0;

    // QCoro 0.8 moves from an lvalue given to co_return: hand out copies, never the members.
    QCoro::Task<std::optional<QString>> validIdToken() override
    {
        ++idTokenCalls;
        std::optional<QString> copy = idToken;
        co_return copy;
    }
    QCoro::Task<std::optional<QString>> validAccessToken() override
    {
        ++accessTokenCalls;
        std::optional<QString> copy = accessToken;
        co_return copy;
    }
    QCoro::Task<bool> forceRefresh() override
    {
        ++forceRefreshCalls;
        if (refreshSucceeds) {
            idToken = refreshedIdToken;
            accessToken = refreshedAccessToken;
        }
        co_return refreshSucceeds;
    }
    void markSessionExpired() override { ++markSessionExpiredCalls; }
};

} // namespace quillstead::test
