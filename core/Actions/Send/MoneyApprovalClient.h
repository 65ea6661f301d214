#pragma once

#include "core/Actions/Plugins/PurchasePlan.h"
#include "core/Actions/Policy/PolicyScope.h"
#include "core/Chat/Payloads/BrowserProposalPayloads.h"
#include "core/Services/Async/OwnerLifetime.h"
#include "core/Services/Http/HttpClient.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace quillstead {

// The chat API's money-action approval endpoint: one POST asks for a single-use approval token for
// a purchase, and the same call carrying an admin approval request's id redeems that request. Owns
// the reading of every answer of that endpoint. Identity token, no renewal after a 401. No state
// between calls; main thread.
class MoneyApprovalClient
{
public:
    struct Outcome
    {
        enum class Kind { approved, failed, pendingAdminApproval, approvalNotAvailable, policyBlocked };
        Kind kind = Kind::failed;
        // approved: the token; failed: the user's text; pendingAdminApproval: the request's id.
        QString text;
        // approvalNotAvailable: why ("denied", "expired", "consumed" or another), when the answer said.
        std::optional<QString> approvalStatus;

        static Outcome approved(QString token) { return {Kind::approved, std::move(token), {}}; }
        static Outcome failed(QString text) { return {Kind::failed, std::move(text), {}}; }
        static Outcome pendingAdminApproval(QString approvalId)
        {
            return {Kind::pendingAdminApproval, std::move(approvalId), {}};
        }
        static Outcome approvalNotAvailable(std::optional<QString> status)
        {
            return {Kind::approvalNotAvailable, {}, std::move(status)};
        }
        static Outcome policyBlocked() { return {Kind::policyBlocked, {}, {}}; }
        bool operator==(const Outcome &) const = default;
    };

    // Without a base URL: CHAT_API_BASE_URL as configured. Trimmed; one holding "REPLACE_" anywhere
    // becomes empty, which means not configured.
    explicit MoneyApprovalClient(std::optional<QString> baseURL = std::nullopt);

    const QString &baseURL() const { return m_baseURL; }

    // Asks again about the payload's admin approval request. Every failure before a usable answer
    // keeps the purchase waiting; the maximum wait bounds it.
    QCoro::Task<PurchaseRedeem::Result> redeem(BrowserApprovalProposalPayload payload);
    // Asks for a token; every failure comes back as failed with its own text. The answer's refusal or
    // pending approval is recorded into `context`.
    QCoro::Task<Outcome> mint(BrowserApprovalProposalPayload payload, PolicyContext context = {});

    // What an answer of the endpoint says: the organisation's policy first, then the status.
    static Outcome outcome(int status, const QByteArray &data);

private:
    QCoro::Task<HttpResponse> post(BrowserApprovalProposalPayload payload);

    QString m_baseURL;
    OwnerLifetime m_lifetime; // cancelled on destruction: aborts open requests
};

} // namespace quillstead
