/*
 * Carries a signed-in user's policy query and organisation mail to the backend, and turns what can
 * go wrong into typed errors and user-facing text. Both calls go through request(), which sends
 * with the settings route() builds and hands back the HTTP answer. The policy query checks the
 * status and then decodes; the send first lets PolicyResponseObserver look at the answer, so that
 * a refusal surfaces as PolicyBlock rather than as a bare status error. Code that catches a failed
 * send passes the exception to OrgSendOutcome, which chooses the text and tells whether the
 * message may have gone out after all.
 */
#include "core/Actions/Policy/OrgPolicyClient.h"

#include "core/Services/Config/AppConfig.h"
#include "core/Services/Http/FailureSentence.h"
#include "core/Services/Http/ForeignAnswer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quillstead {

namespace {

using Kind = OrgPolicyClient::ClientError::Kind;

constexpr CommonFailureKinds<Kind> kinds(Kind::decode);

QJsonArray stringArray(const QStringList &list)
{
    QJsonArray array;
    for (const QString &text : list)
        array.append(text);
    return array;
}

} // namespace

SendRoute SendRouting::route(const EffectivePolicy &policy)
{
    return policy.sendViaBackend ? SendRoute::backend : SendRoute::direct;
}

QByteArray OrgSendRequest::encode() const
{
    QJsonObject object{
        {QStringLiteral("provider"), provider},
        {QStringLiteral("to"), stringArray(to)},
        {QStringLiteral("cc"), stringArray(cc)},
        {QStringLiteral("bcc"), stringArray(bcc)},
        {QStringLiteral("subject"), subject},
        {QStringLiteral("body"), body},
        {QStringLiteral("idempotency_key"), idempotencyKey},
    };
    // Only an unset optional drops its key. One holding an empty string is still written, so a
    // threadId of "" gives "thread_id":"".
    if (threadId)
        object.insert(QStringLiteral("thread_id"), *threadId);
    if (inReplyToMessageId)
        object.insert(QStringLiteral("in_reply_to_message_id"), *inReplyToMessageId);
    if (account)
        object.insert(QStringLiteral("account"), *account);
    if (bookingChipsHtml)
        object.insert(QStringLiteral("booking_chips_html"), *bookingChipsHtml);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The error keeps two classifications: m_kind is this client's own, while the family goes to the
// ClientFailure base, where code that knows nothing of this client can read it.
OrgPolicyClient::ClientError::ClientError(Kind kind, FailureKind family, int status,
                                          QNetworkReply::NetworkError networkError)
    : ClientFailure(family, describe("OrgPolicyClient.ClientError", kinds.nameOf(kind), status, {}), status,
                    networkError)
    , m_kind(kind)
{
}

OrgPolicyClient::ClientError OrgPolicyClient::ClientError::http(int status)
{
    return ClientError(Kind::http, FailureKind::http, status, QNetworkReply::NoError);
}

OrgPolicyClient::ClientError OrgPolicyClient::ClientError::decode()
{
    // Status 0 stands for no HTTP status here, since the fault lies in the body and not in the
    // answer's status.
    return ClientError(Kind::decode, FailureKind::decode, 0, QNetworkReply::NoError);
}

OrgPolicyClient::ClientError::ClientError(const BackendFailure &failure)
    : ClientError(kinds.of(failure.kind), failure.kind, httpStatusOf(failure), failure.networkError)
{
}

// Configuration is read only when no argument is given. An explicit empty string counts as given
// and stays empty, without falling back to the configured URL.
OrgPolicyClient::OrgPolicyClient(std::optional<QString> baseURL)
    : m_baseURL(baseURL ? *baseURL : AppConfig::shared().raw(AppConfig::BillingApiBaseUrl).value_or(QString()))
{
}

BackendRoute OrgPolicyClient::route() const
{
    BackendRoute route;
    route.baseURL = m_baseURL;
    route.baseEmptyOnly = true;
    route.token = BackendToken::identity;
    route.refresh = BackendRefresh::ifNeeded;
    route.jsonContentTypeAlways = true;
    // Ties each request to this object's lifetime, so a request still open when the client is
    // destroyed is cancelled.
    route.cancellation = m_lifetime.token();
    route.raise = &raiseAs<ClientError>;
    return route;
}

// The parameters are taken by value so that they live in the coroutine frame; references could
// dangle once the caller's temporaries are gone.
QCoro::Task<HttpResponse> OrgPolicyClient::request(QString path, QByteArray method, std::optional<QByteArray> body)
{
    BackendRequest request;
    request.method = std::move(method);
    request.path = BackendPath(std::move(path));
    request.jsonBody = std::move(body);
    HttpResponse response = co_await BackendCall::send(route(), std::move(request));
    co_return response;
}

QCoro::Task<EffectivePolicy> OrgPolicyClient::effective()
{
    const HttpResponse response = co_await request(effectivePath, "GET", std::nullopt);
    // The status is checked before decoding, so an error body is never read as a policy.
    if (!response.isSuccess())
        throw ClientError::http(response.status);
    std::optional<EffectivePolicy> policy = EffectivePolicy::decode(response.body);
    if (!policy)
        throw ClientError::decode();
    co_return std::move(*policy);
}

QCoro::Task<void> OrgPolicyClient::send(OrgSendRequest message, PolicyContext context)
{
    const HttpResponse response = co_await request(sendPath, "POST", message.encode());
    // This must come before the success check. A 403 whose body says "policy_blocked" would
    // otherwise end as a plain http error, and its refusal would be neither recorded nor thrown as
    // a PolicyBlock. A 202 held for approval is recorded here and passes the check below, while a
    // 503 "policy_unavailable" goes on to become ClientError::http(503).
    const PolicyHTTPOutcome outcome = PolicyResponseObserver::observe(response.status, response.body, context);
    // `block` points into `outcome`; the throw copies the refusal, so it outlives this frame.
    if (const PolicyBlock *block = outcome.block())
        throw *block;
    if (!response.isSuccess())
        throw ClientError::http(response.status);
    // A network's own page in the backend's place: nothing says the message went.
    if (ForeignAnswer::isPage(response)) {
        // The error is built from a BackendFailure so that it carries the foreignAnswer family,
        // which failureCopy() tests to pick its text. Without this branch a page delivered with
        // status 200 would count as a sent message.
        BackendFailure failure;
        failure.kind = FailureKind::foreignAnswer;
        failure.status = response.status;
        throw ClientError(failure);
    }
}

QString OrgSendOutcome::failureCopy(const std::exception &error)
{
    if (dynamic_cast<const PolicyBlock *>(&error))
        return OrgPolicyCopy::blockedCard;
    if (const auto *client = dynamic_cast<const OrgPolicyClient::ClientError *>(&error)) {
        // Signing in is tested by the client's own kind, the two cases below by the shared failure
        // family. What matches none of them, such as an http error with status 500, gets the
        // general text at the end.
        if (client->kind() == OrgPolicyClient::ClientError::Kind::notSignedIn)
            return QStringLiteral("Session expired — sign in again.");
        // The send carries the card's key: the backend knows a second try of it.
        if (client->failureKind() == FailureKind::answerLost)
            return FailureSentence::mayHaveGoneThrough(FailureSentence::theServer,
                                                       QStringLiteral("the message may have been sent"),
                                                       QStringLiteral("your sent mail"), true);
        if (client->failureKind() == FailureKind::foreignAnswer)
            return QStringLiteral("Send failed. ") + FailureSentence::of(*client);
    }
    return QStringLiteral("Send failed — try again.");
}

// Matches on the base ClientFailure, so a lost answer is recognised from other clients too. A null
// pointer, a PolicyBlock or a foreign exception type gives false.
bool OrgSendOutcome::answerLost(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const ClientFailure &caught) {
        return caught.failureKind() == FailureKind::answerLost;
    } catch (...) {
    }
    return false;
}

QString OrgSendOutcome::failureCopy(std::exception_ptr error)
{
    try {
        // Rethrowing a null exception_ptr is undefined, hence the test; null gets the general
        // text, as does a thrown object that is no std::exception.
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &caught) {
        return failureCopy(caught);
    } catch (...) {
    }
    return QStringLiteral("Send failed — try again.");
}

} // namespace quillstead
