#pragma once

#include "core/Actions/Integrations/IntegrationsStatusParsing.h"
#include "core/Services/Async/Cancellation.h"
#include "core/Services/Http/ClientFailure.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>

#include <exception>
#include <map>
#include <memory>
#include <optional>

namespace quillstead {

class Clock;

// The integrations API's side of connected accounts: a provider's connection status, with the last
// one read kept per built-in provider for readers that must not wait (mail picks its sending
// account there). Requests send the stored sign-in access token as it is, never refreshed, and are
// never retried. The kept statuses belong to the bound account: an account-scope change empties
// them, and an answer asked for under the previous account never fills them. Main thread.
class IntegrationsClient
{
public:
    enum class Provider { slack, google, microsoft, linear };

    struct Status
    {
        bool connected = false;
        std::optional<QString> displayLabel; // the primary account's label
        QStringList scopes;                  // the primary account's scopes
        QList<IntegrationsStatusParsing::AccountStatus> accounts;
        std::optional<QString> primaryAccount;
        bool accountsListed = false;

        bool operator==(const Status &) const = default;
    };

    // what() is the description.
    class ClientError : public ClientFailure
    {
    public:
        enum class Kind { http, noAssistant, notSignedIn, decode, timeout };
        explicit ClientError(Kind kind, int status = 0);
        Kind kind() const { return m_kind; }
        // The user text, e.g. "Integrations API returned HTTP 401."
        const QString &description() const { return m_description; }

    private:
        ClientError(Kind kind, QString description, int status);

        Kind m_kind;
        QString m_description;
    };

    static QString rawValue(Provider provider);
    // Exactly one of the raw values, case-sensitive.
    static std::optional<Provider> fromRawValue(const QString &raw);
    static const QList<Provider> &allCases();

    IntegrationsClient();
    // Cancels the requests under way; their callers fail as cancelled.
    ~IntegrationsClient();
    IntegrationsClient(const IntegrationsClient &) = delete;
    IntegrationsClient &operator=(const IntegrationsClient &) = delete;

    // The application's client unless a test installed another through SharedInstance.
    static IntegrationsClient &shared();

    // GET "/integrations/<provider>/status" behind INTEGRATIONS_API_BASE_URL. Throws ClientError
    // (noAssistant, notSignedIn, http, decode) or the transport's failure unchanged. A status read
    // is kept in cachedStatus, replacing the provider's last one; a failure keeps the last one.
    QCoro::Task<Status> status(Provider provider);
    // The last status read per provider; empty until one was read.
    const std::map<Provider, Status> &cachedStatus() const;

    // A status answer's body as the provider's Status; nothing when it is not a JSON object.
    static std::optional<Status> statusFromAnswer(Provider provider, const QByteArray &body);

    // The authorisation page of a provider, opened in the browser and never fetched here: its
    // query carries the stored identity token (so it is never logged), "connect_id" when given and
    // not empty, "add_account=1" when asked. Throws ClientError (noAssistant, notSignedIn, decode;
    // decode also for an id that cannot be one path segment).
    static QUrl authorizeURL(const QString &providerId, const std::optional<QString> &connectId, bool addAccount);
    // Any provider id, catalogue providers included; nothing is cached. Throws as status().
    QCoro::Task<IntegrationsStatusParsing::ProviderStatus> statusAccounts(QString providerId);
    // DELETE ".../disconnect", with "?account=" only for a key that is given and not empty.
    // Throws ClientError (noAssistant, notSignedIn, http) or the transport's failure.
    QCoro::Task<void> disconnect(QString providerId, std::optional<QString> accountKey);
    // POST ".../primary" {"account_key"}. Throws as disconnect().
    QCoro::Task<void> setPrimary(QString providerId, QString accountKey);
    // Reads the status at once and then every `interval` until one is connected; a failed read
    // counts as not connected. Throws ClientError(timeout) once `deadline` has passed (tested
    // before each read), or BackendError(cancelled) when `cancel` is cancelled. Waits on `clock`.
    QCoro::Task<Status> pollUntilConnected(Provider provider, std::chrono::milliseconds interval,
                                           std::chrono::milliseconds deadline, Clock &clock,
                                           CancellationToken cancel = {});
    // GET "/integrations/catalog", no token: the answer's bytes. Throws ClientError (noAssistant,
    // http) or the transport's failure.
    QCoro::Task<QByteArray> fetchCatalogData();

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace quillstead
