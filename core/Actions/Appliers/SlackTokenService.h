#pragma once

#include "core/Actions/Appliers/AccountKeyedCache.h"
#include "core/Services/Account/AccountScopeGeneration.h"
#include "core/Services/Account/SlackTokenSource.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace quillstead {

// Slack user tokens minted by the integrations API ("/integrations/slack/token", the stored sign-in
// access token as bearer, 15 s), each served from this instance's cache for 3000 s under
// AccountKeyedCache's key. Two misses for one key each send a request; the later answer wins. No
// failure changes the cache. An account-scope change empties it, and a mint begun under the
// previous account answers its caller but never fills the cache. Main thread.
class SlackTokenService final : public SlackTokenSource
{
public:
    static constexpr qint64 cacheTTLSeconds = 3000;

    SlackTokenService();
    ~SlackTokenService() override;
    SlackTokenService(const SlackTokenService &) = delete;
    SlackTokenService &operator=(const SlackTokenService &) = delete;

    QCoro::Task<SlackToken> fetchToken(std::optional<QString> account) override;

    // The primary account's token while it is fresh; never mints.
    std::optional<SlackToken> cachedPrimary() const;
    // After Slack called a token revoked: every account's entry goes.
    void clear();
    const AccountKeyedCache<SlackToken> &cache() const;

    // The body of the exchange: {"account": <as given>} for a non-empty account (blanks count),
    // else "{}".
    static QByteArray requestBody(const std::optional<QString> &account);
    // A 2xx answer as a token fetched at `now`: an object with text "access_token", "team_id" and
    // "user_id"; nothing otherwise.
    static std::optional<SlackToken> decode(const QByteArray &body, const QDateTime &now);

    struct State;

private:
    std::shared_ptr<State> m_state; // a mint holds it weakly
};

} // namespace quillstead
