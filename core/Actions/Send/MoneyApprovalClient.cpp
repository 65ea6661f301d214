/*
 * Asks the money-approval endpoint for a decision and turns whatever comes back into a value the
 * caller can act on. Both mint and redeem send the same POST through post, then part ways: mint
 * records the answer's policy verdict and reads it with outcome, while redeem hands status and
 * body to PurchaseRedeem::classify. A BackendError, meaning the call gave no answer to read, is
 * caught in each of them: mint words it for the user, redeem reports that the purchase is still
 * waiting.
 */
#include "core/Actions/Send/MoneyApprovalClient.h"

#include "core/Actions/Appliers/AppliersBase.h"
#include "core/Services/Coding/JsonObjectDecoding.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Http/BackendCall.h"
#include "core/Services/Http/FailureSentence.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace quillstead {

namespace {

// Both fields are optional so that a missing key does not fail the decoding; outcome then tests
// the token itself.
struct TokenAnswer
{
    std::optional<bool> ok;
    std::optional<QString> token;
};

// A 409 that says the admin approval request cannot give a token; nothing for any other 409.
std::optional<MoneyApprovalClient::Outcome> approvalNotAvailable(const QByteArray &data)
{
    const QJsonDocument document = QJsonDocument::fromJson(data);
    // A body that is not valid JSON parses to a null document, so it ends here as well.
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue error = object.value(u"error");
    if (!error.isString() || error.toString() != u"approval_not_available")
        return std::nullopt;
    const QJsonValue status = object.value(u"approval_status");
    // The reason is passed on as sent: "expired" arrives in approvalStatus unchanged, and a
    // missing or non-text value still gives this outcome, just without a reason.
    return MoneyApprovalClient::Outcome::approvalNotAvailable(status.isString() ? std::optional(status.toString())
                                                                                : std::nullopt);
}

// Words the failures that BackendCall raises instead of returning a response; statuses of real
// answers are worded in outcome. Only the default branch logs.
MoneyApprovalClient::Outcome mintFailure(const BackendError &error)
{
    switch (error.failureKind()) {
    case FailureKind::notConfigured:
    case FailureKind::invalidPath:
        return MoneyApprovalClient::Outcome::failed(QStringLiteral("Ondi isn't deployed yet."));
    case FailureKind::notSignedIn:
        return MoneyApprovalClient::Outcome::failed(QStringLiteral("Sign in to Ondi first."));
    default:
        qCWarning(Log::app, "MoneyApprovalClient.mint: no answer: %s", qUtf8Printable(error.failure().message));
        return MoneyApprovalClient::Outcome::failed(QStringLiteral("Approval failed. ") + FailureSentence::of(error));
    }
}

} // namespace

// An explicitly passed empty text counts as given, so it does not fall back to the configuration.
MoneyApprovalClient::MoneyApprovalClient(std::optional<QString> baseURL)
    : m_baseURL(
        cleanedBaseURL(baseURL ? *baseURL : AppConfig::shared().raw(AppConfig::ChatApiBaseUrl).value_or(QString())))
{
}

// The payload is taken by value because a coroutine keeps its own copy of such a parameter; a
// reference could dangle while the request is suspended.
QCoro::Task<HttpResponse> MoneyApprovalClient::post(BrowserApprovalProposalPayload payload)
{
    BackendRoute route;
    route.baseURL = m_baseURL;
    route.token = BackendToken::identity;
    route.refresh = BackendRefresh::ifNeeded;
    route.jsonContentTypeAlways = true;
    route.cancellation = m_lifetime.token();

    BackendRequest request;
    request.method = "POST";
    request.path = BackendPath(PurchasePlan::endpointPath);
    request.jsonBody = QJsonDocument(PurchasePlan::requestBody(payload).jsonObject()).toJson(QJsonDocument::Compact);
    co_return co_await BackendCall::send(std::move(route), std::move(request));
}

QCoro::Task<PurchaseRedeem::Result> MoneyApprovalClient::redeem(BrowserApprovalProposalPayload payload)
{
    try {
        const HttpResponse response = co_await post(std::move(payload));
        co_return PurchaseRedeem::classify(response.status, response.body);
    } catch (const BackendError &) {
        // The cause is dropped on purpose of the result: a missing connection or sign-in must not
        // end a purchase that an admin may still approve.
        co_return PurchaseRedeem::Result::stillWaiting();
    }
}

QCoro::Task<MoneyApprovalClient::Outcome> MoneyApprovalClient::mint(BrowserApprovalProposalPayload payload,
                                                                    PolicyContext context)
{
    // Declared outside the try so that only the request is guarded; the steps below work on a
    // received answer.
    HttpResponse response;
    try {
        response = co_await post(std::move(payload));
    } catch (const BackendError &error) {
        co_return mintFailure(error);
    }
    // outcome is static and classifies the body again without the context, so leaving this step
    // out would return the same value but record nothing for the caller.
    PolicyResponseObserver::observe(response.status, response.body, context);
    co_return outcome(response.status, response.body);
}

MoneyApprovalClient::Outcome MoneyApprovalClient::outcome(int status, const QByteArray &data)
{
    // Policy goes before the status checks: an organisation's refusal carried by a 403 would
    // otherwise be told as an expired session.
    const PolicyHTTPOutcome policy = PolicyHTTPOutcome::classify(status, data);
    if (policy.block())
        return Outcome::policyBlocked();
    if (const QString *approvalId = policy.approvalId())
        return Outcome::pendingAdminApproval(*approvalId);
    if (std::holds_alternative<PolicyHTTPOutcome::Unavailable>(policy.value()))
        return Outcome::failed(
            QStringLiteral("Couldn't check your organization's settings \u2014 try again in a moment."));

    // A 409 with any other body leaves this chain and gets the general sentence at the end.
    if (status == 409) {
        if (std::optional<Outcome> notAvailable = approvalNotAvailable(data))
            return std::move(*notAvailable);
    } else if (status >= 200 && status < 300) {
        const std::optional<TokenAnswer> answer
            = JsonObjectDecoding::decode<TokenAnswer>(data, nullptr, [](const JsonReader &in, TokenAnswer &out) {
                  out.ok = in.optional<bool>(u"ok");
                  out.token = in.optional<QString>(u"token");
              });
        // A 2xx status alone is no approval: a body that cannot be decoded, has no token or holds
        // "token": "" becomes a failure.
        if (answer && answer->token && !answer->token->isEmpty())
            return Outcome::approved(*answer->token);
        return Outcome::failed(QStringLiteral("Approval response was invalid."));
    } else if (status == 400) {
        return Outcome::failed(QStringLiteral("The approval request was rejected \u2014 ask Ondi to re-propose it."));
    } else if (status == 401 || status == 403) {
        return Outcome::failed(QStringLiteral("Your session expired \u2014 sign in again and retry."));
    } else if (status == 429) {
        return Outcome::failed(QStringLiteral("Too many approvals \u2014 try again in a minute."));
    }
    // Reached by the statuses not named above, such as 404 or 500, and by an unrecognised 409.
    return Outcome::failed(QStringLiteral("Approval failed. ") + FailureSentence::of(FailureKind::http, status));
}

} // namespace quillstead
