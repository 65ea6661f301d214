#pragma once

#include "core/Services/Async/OwnerLifetime.h"
#include "core/Actions/Policy/PolicyScope.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

#include <exception>
#include <optional>

namespace quillstead {

// Short-lived provider access tokens minted by the integrations API, kept until shortly before they
// expire. Confined to the thread that made it (no locks): two calls for one account may both reach
// the backend, and the later answer wins the cache. The cache never outlives the account it was
// minted for: it is emptied when the account scope changes.
class BackendTokenMint
{
public:
    enum class Provider { google, microsoft };

    struct Credential
    {
        QString accessToken;
        // Empty when the answer gave none.
        QString email;
        QString tenantId;
        // "work_school" when the answer gave none.
        QString accountType;
        // When the mint stops reusing the token.
        QDateTime expiresAt;
        bool operator==(const Credential &) const = default;
    };

    class TokenError : public std::exception
    {
    public:
        enum class Kind { notConnected, rateLimited, http, decode, noAssistant, notSignedIn };
        TokenError(Kind kind, Provider provider, int status = 0);
        Kind kind() const { return m_kind; }
        int status() const { return m_status; }
        // The user text, e.g. "Google isn't connected. Visit your dashboard → Integrations to connect."
        const QString &description() const { return m_description; }
        const char *what() const noexcept override { return m_what.constData(); }

    private:
        Kind m_kind;
        int m_status;
        QString m_description;
        QByteArray m_what;
    };

    // `baseURL` is the integrations API base, already cleaned (empty: not configured).
    BackendTokenMint(Provider provider, QString baseURL);
    ~BackendTokenMint();
    BackendTokenMint(const BackendTokenMint &) = delete;
    BackendTokenMint &operator=(const BackendTokenMint &) = delete;

    static QString rawValue(Provider provider);
    // "Google" or "Microsoft".
    static QString displayName(Provider provider);

    Provider provider() const { return m_provider; }
    const QString &baseURL() const { return m_baseURL; }
    // By account e-mail address; the empty key is the default account.
    const QHash<QString, Credential> &cache() const { return m_cache; }

    // A cached token that is still fresh, else a new one. Throws TokenError, or the transport's
    // error (a ClientFailure) unchanged; a failure leaves the cache as it was.
    QCoro::Task<Credential> credential(std::optional<QString> account, PolicyContext context = {});
    // After a provider refused a token: drops that account's entry, or every entry without an account.
    void discard(const std::optional<QString> &account);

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
