#pragma once

#include "core/Actions/Policy/PolicyScope.h"
#include "core/Services/Async/OwnerLifetime.h"
#include "core/Services/Http/BackendCall.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace quillstead {

// A saved login as the vault lists it: never its secret.
struct VaultSite
{
    QString site;
    QString username;
    std::optional<QDateTime> updatedAt;
    bool operator==(const VaultSite &) const = default;
};

// One use of the vault.
struct VaultAuditEntry
{
    QString site;
    QString action; // "fill", "save", "add", "delete" or another word of the server
    QString source; // "agent" for the assistant, anything else for the user
    QString outcome;
    std::optional<QDateTime> at;
    // The raw time text, "#", the site, "#", the action.
    QString id;

    static VaultAuditEntry make(QString site, QString action, QString source, QString outcome,
                                std::optional<QDateTime> at, const QString &rawAt);
    bool operator==(const VaultAuditEntry &) const = default;
};

namespace VaultAuditCopy {

// "Ondi signed in to example.com", "You removed example.com", "You · rotate · example.com".
QString line(const QString &action, const QString &source, const QString &site);
// The name of the entry's symbol.
QString symbol(const QString &action);

} // namespace VaultAuditCopy

// Authorised JSON requests to the chat backend's vault. What is sent (a login's password, a
// one-time-code key) is never logged: a failure logs the method, the path and the status only.
// Main thread.
class VaultClient
{
public:
    class ClientError : public ClientFailure
    {
    public:
        enum class Kind { badResponse, notConfigured, notSignedIn, network };

        explicit ClientError(const BackendFailure &failure);
        static ClientError badResponse(int status);

        Kind kind() const { return m_kind; }
        // The user's text of the failure.
        std::optional<QString> errorDescription() const;

    private:
        ClientError(Kind kind, FailureKind family, int status, QNetworkReply::NetworkError networkError);
        Kind m_kind;
    };

    // Without a base URL: CHAT_API_BASE_URL as configured at each call.
    explicit VaultClient(std::optional<QString> baseURL = std::nullopt);

    // The application's client unless a test installed another through SharedInstance<VaultClient>.
    static VaultClient &shared();

    // The answer's body for a status from 200 to 299; every answer is shown to the policy observer
    // with `context` first. Throws ClientError.
    QCoro::Task<QByteArray> request(QString path, QByteArray method, std::optional<QJsonObject> body,
                                    PolicyContext context = {});

    // The saved logins in the server's order. Throws ClientError, or DecodingError for an answer
    // that does not read (one bad element fails it).
    QCoro::Task<QList<VaultSite>> list();
    // Saves a login; "totp_secret" goes only when the secret is given and not empty. The secrets
    // travel in this request's body only. Throws ClientError.
    QCoro::Task<void> put(QString site, QString username, QString password, std::optional<QString> totpSecret,
                          PolicyContext context = {});
    // Throws ClientError.
    QCoro::Task<void> remove(QString site);
    // Throws as list().
    QCoro::Task<QList<VaultAuditEntry>> audit();

    // The list and audit answers; throw DecodingError.
    static QList<VaultSite> sitesFrom(const QByteArray &body);
    static QList<VaultAuditEntry> auditFrom(const QByteArray &body);

private:
    BackendRoute route() const;

    std::optional<QString> m_baseURL;
    OwnerLifetime m_lifetime;
};

} // namespace quillstead
