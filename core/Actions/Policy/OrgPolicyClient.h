#pragma once

#include "core/Actions/Policy/OrgPolicy.h"
#include "core/Actions/Policy/PolicyScope.h"
#include "core/Services/Async/OwnerLifetime.h"
#include "core/Services/Http/BackendCall.h"
#include "core/Services/Http/ClientFailure.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillstead {

// How outgoing mail leaves: straight to the provider, or through the backend for the organisation.
enum class SendRoute { direct, backend };

namespace SendRouting {
// backend exactly when the policy says sendViaBackend; `managed` is not read.
SendRoute route(const EffectivePolicy &policy);
} // namespace SendRouting

// The body of an organisation send. Absent optionals are left out, never written as null.
struct OrgSendRequest
{
    QString provider; // "gmail" or "microsoft"
    QStringList to;
    QStringList cc;
    QStringList bcc;
    QString subject;
    QString body;
    std::optional<QString> threadId;
    std::optional<QString> inReplyToMessageId;
    std::optional<QString> account;
    std::optional<QString> bookingChipsHtml;
    QString idempotencyKey;

    QByteArray encode() const;
    bool operator==(const OrgSendRequest &) const = default;
};

// The organisation policy API below BILLING_API_BASE_URL: the effective policy and the send.
// Authorised with the identity token; no token refresh after a 401 and no retry.
class OrgPolicyClient
{
public:
    class ClientError : public ClientFailure
    {
    public:
        enum class Kind {
            http,          // a status outside 200-299: status()
            notConfigured, // the base URL is empty, or with the path forms no URL
            notSignedIn,   // no sign-in service, or it has no identity token
            decode,        // the policy answer is not a policy document
            transport,     // no answer (refused, timed out, lost, cancelled)
        };

        static ClientError http(int status);
        static ClientError decode();
        explicit ClientError(const BackendFailure &failure);

        Kind kind() const { return m_kind; }

    private:
        ClientError(Kind kind, FailureKind family, int status, QNetworkReply::NetworkError networkError);
        Kind m_kind;
    };

    // Without a base URL: BILLING_API_BASE_URL as configured, untrimmed; empty when absent.
    explicit OrgPolicyClient(std::optional<QString> baseURL = std::nullopt);

    const QString &baseURL() const { return m_baseURL; }

    // The effective policy of the signed-in user.
    QCoro::Task<EffectivePolicy> effective();
    // One authorised request; every HTTP answer comes back as it arrived.
    QCoro::Task<HttpResponse> request(QString path, QByteArray method, std::optional<QByteArray> body);
    // Posts the message to "/billing/org/send". A refusal throws its PolicyBlock; a 202 held for an
    // administrator is a success, its approval id recorded into `context`.
    QCoro::Task<void> send(OrgSendRequest request, PolicyContext context = {});

    static inline const QString effectivePath = QStringLiteral("/billing/org/policy/effective");
    static inline const QString sendPath = QStringLiteral("/billing/org/send");

private:
    BackendRoute route() const;

    QString m_baseURL;
    OwnerLifetime m_lifetime; // cancelled on destruction: aborts open requests
};

namespace OrgSendOutcome {
// The text of a failed organisation send.
QString failureCopy(const std::exception &error);
QString failureCopy(std::exception_ptr error);
// The send went out and its answer was lost: it may have been sent.
bool answerLost(const std::exception_ptr &error);
} // namespace OrgSendOutcome

} // namespace quillstead
