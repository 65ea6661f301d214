#pragma once

#include "core/Actions/Appliers/ProviderTokenSource.h"
#include "core/Actions/Policy/PolicyScope.h"
#include "core/Services/Async/OwnerLifetime.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

namespace quillstead {

// The appliers' own mint, for appliers built without the application's token services (tests, the
// connections client): short-lived provider access tokens minted by the integrations API with the
// user's identity token, kept until shortly before they expire. Confined to the thread that made it
// (no locks): two calls for one account may both reach the backend, and the later answer wins the
// cache. The cache never outlives the account it was minted for: it is emptied when the account
// scope changes.
class BackendTokenMint final : public ProviderTokenSource
{
public:
    using Provider = TokenProvider;
    using Credential = MintedCredential;
    using TokenError = TokenMintError;

    // `baseURL` is the integrations API base, already cleaned (empty: not configured).
    BackendTokenMint(Provider provider, QString baseURL);
    ~BackendTokenMint();
    BackendTokenMint(const BackendTokenMint &) = delete;
    BackendTokenMint &operator=(const BackendTokenMint &) = delete;

    static QString rawValue(Provider provider) { return TokenMintExchange::rawValue(provider); }
    static QString displayName(Provider provider) { return TokenMintExchange::displayName(provider); }

    Provider provider() const { return m_provider; }
    const QString &baseURL() const { return m_baseURL; }
    // By account e-mail address; the empty key is the default account.
    const QHash<QString, Credential> &cache() const { return m_cache; }

    // A cached token that is still fresh, else a new one. Throws TokenError, or the transport's
    // error (a ClientFailure) unchanged; a failure leaves the cache as it was.
    QCoro::Task<Credential> credential(std::optional<QString> account, PolicyContext context = {}) override;
    // After a provider refused a token: drops that account's entry, or every entry without an account.
    void discard(const std::optional<QString> &account);
    void invalidate(const std::optional<QString> &account) override { discard(account); }

private:
    QCoro::Task<Credential> fetch(std::optional<QString> account, PolicyContext context);
    // Empties the cache when the bound account is no longer the one it was filled for.
    void followAccountScope();

    Provider m_provider;
    QString m_baseURL;
    QHash<QString, Credential> m_cache;
    std::optional<QString> m_cacheAccountScope;
    QObject m_scopeWatch; // context of the account-change connection, on the mint's thread
    OwnerLifetime m_lifetime;
};

} // namespace quillstead
