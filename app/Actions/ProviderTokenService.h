#pragma once

#include "core/Actions/Appliers/AccountKeyedCache.h"
#include "core/Actions/Appliers/ProviderTokenSource.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace quillstead {

// What the Google and Microsoft token services share: minted credentials by account key
// (AccountKeyedCache's rule), and a table of mints under way so that concurrent callers for one key
// share one request and all get its token or its error. A failure is not remembered. Mints send
// the stored sign-in access token as it is. An account-scope change empties the cache and the
// table: a mint begun for the previous account still answers its own callers, but never fills the
// cache and no later caller joins it. Main thread.
class ProviderTokenService : public ProviderTokenSource
{
public:
    explicit ProviderTokenService(TokenProvider provider);
    // Cancels the mints under way; their callers fail as cancelled.
    ~ProviderTokenService() override;
    ProviderTokenService(const ProviderTokenService &) = delete;
    ProviderTokenService &operator=(const ProviderTokenService &) = delete;

    TokenProvider provider() const;

    // A fresh cached credential, else the key's mint under way, else a new mint with the account as
    // given (untrimmed). The first caller's context sees the mint's answer. Throws TokenMintError, or
    // the transport's failure unchanged.
    QCoro::Task<MintedCredential> credential(std::optional<QString> account, PolicyContext context = {}) override;
    // Drops the account's cached credential by the cache's rule (an absent or blank account: all of
    // them); mints under way are left alone.
    void invalidate(const std::optional<QString> &account) override;

    const AccountKeyedCache<MintedCredential> &cache() const;
    // Keys with a mint under way.
    qsizetype mintsUnderWay() const;

    struct State;

private:
    std::shared_ptr<State> m_state; // the mints hold it weakly
};

} // namespace quillstead
