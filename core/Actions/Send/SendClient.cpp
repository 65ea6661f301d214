/*
 * Delivers a confirmed draft through the send endpoint and reports the answer as a Result or a
 * thrown SendError. Request::encode builds the body, BackendCall carries it, and send then reads
 * the answer in a fixed order: the organisation's policy, success, the two refusals with their own
 * kind, any other status. Failures without an answer take the same way out, since the route raises
 * them as SendError too, so a caller has one error type to catch.
 */
#include "core/Actions/Send/SendClient.h"

#include "core/Services/Coding/JsonObjectDecoding.h"
#include "core/Services/Config/AppConfig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quillstead {

namespace {

using Kind = SendClient::SendError::Kind;

// Translates both ways: of turns a shared failure kind into this client's, familyOf finds the
// shared kind for one of ours.
constexpr CommonFailureKinds<Kind> kinds(Kind::badResponse);

// The names go into the error's description. The switch has no default, so compilers can warn when
// a new kind lacks a name; the last return serves only values outside the enumeration.
const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::http:
        return "http";
    case Kind::notConfigured:
        return "notConfigured";
    case Kind::notSignedIn:
        return "notSignedIn";
    case Kind::recipientNotAllowed:
        return "recipientNotAllowed";
    case Kind::draftTooLarge:
        return "draftTooLarge";
    case Kind::policyBlocked:
        return "policyBlocked";
    case Kind::badResponse:
        return "badResponse";
    case Kind::transport:
        return "transport";
    }
    return "failed";
}

// An absent value leaves the key out altogether instead of sending null.
void insertIfPresent(QJsonObject &object, const char *key, const std::optional<QString> &value)
{
    if (value)
        object.insert(QLatin1String(key), *value);
}

} // namespace

QByteArray SendClient::Request::encode() const
{
    // Must be complete before it is placed in the outer object, which takes a copy; later inserts
    // here would not reach the body.
    QJsonObject targetObject{{QStringLiteral("id"), target.id}};
    insertIfPresent(targetObject, "name", target.name);
    insertIfPresent(targetObject, "email", target.email);
    insertIfPresent(targetObject, "channel_id", target.channelId);

    // These four keys go out every time. The body states the user's confirmation as a fact, so the
    // caller must have it before calling send.
    QJsonObject object{
        {QStringLiteral("provider"), rawValue(provider)},
        {QStringLiteral("target"), targetObject},
        {QStringLiteral("draft"), draft},
        {QStringLiteral("user_confirmed"), true},
    };
    insertIfPresent(object, "subject", subject);
    insertIfPresent(object, "microsoft_medium", microsoftMedium);
    insertIfPresent(object, "thread_id", threadId);
    insertIfPresent(object, "in_reply_to_message_id", inReplyToMessageId);
    insertIfPresent(object, "thread_ts", threadTs);
    insertIfPresent(object, "parent_comment_id", parentCommentId);
    if (cc && !cc->isEmpty())
        object.insert(QStringLiteral("cc"), QJsonArray::fromStringList(*cc));
    insertIfPresent(object, "booking_chips_html", bookingChipsHTML);
    insertIfPresent(object, "account", account);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

SendClient::SendError::SendError(Kind kind, FailureKind family, int status, QNetworkReply::NetworkError networkError)
    : ClientFailure(family, describe("SendClient.SendError", kindName(kind), status, {}), status, networkError)
    , m_kind(kind)
{
}

// Keeps the status for http only: SendError(Kind::badResponse, 200) reports status 0.
SendClient::SendError::SendError(Kind kind, int status)
    : SendError(kind, kinds.familyOf(kind), kind == Kind::http ? status : 0, QNetworkReply::NoError)
{
}

// For failures raised by the call itself; unlike the constructor above, it preserves the network
// error.
SendClient::SendError::SendError(const BackendFailure &failure)
    : SendError(kinds.of(failure.kind), failure.kind, httpStatusOf(failure), failure.networkError)
{
}

SendClient::SendClient(std::optional<QString> baseURL)
    : m_baseURL(baseURL ? *baseURL : AppConfig::shared().raw(AppConfig::ChatApiBaseUrl).value_or(QString()))
{
}

QCoro::Task<SendClient::Result> SendClient::send(Request request, PolicyContext context)
{
    BackendRoute route;
    route.baseURL = m_baseURL;
    route.baseEmptyOnly = true;
    route.token = BackendToken::identity;
    route.refresh = BackendRefresh::forceOnceOn401;
    route.expireSessionWhenRefused = true;
    route.jsonContentTypeAlways = true;
    route.cancellation = m_lifetime.token();
    route.raise = &raiseAs<SendError>;

    BackendRequest call;
    call.method = "POST";
    call.path = BackendPath(sendPath);
    call.jsonBody = request.encode();
    const HttpResponse response = co_await BackendCall::send(std::move(route), std::move(call));

    // Must run before the 403 check below, or an organisation's refusal with that status would
    // pass for a disallowed recipient. Only a block stops here; a pending approval is left in the
    // context and the status decides the rest.
    if (PolicyResponseObserver::observe(response.status, response.body, context).block())
        throw SendError(Kind::policyBlocked);
    if (response.isSuccess()) {
        std::optional<Result> result
            = JsonObjectDecoding::decode<Result>(response.body, nullptr, [](const JsonReader &in, Result &out) {
                  out.ok = in.required<bool>(u"ok");
                  out.provider = in.required<QString>(u"provider");
                  out.messageId = in.optional<QString>(u"message_id");
                  out.deliveredTo = in.optional<QString>(u"delivered_to");
              });
        // A 2xx body without "ok" or "provider" ends here, while the two optional fields may be
        // missing. The backend has already accepted the request by then, so sending again could
        // deliver the message twice.
        if (!result)
            throw SendError(Kind::badResponse);
        co_return std::move(*result);
    }
    if (response.status == 413)
        throw SendError(Kind::draftTooLarge);
    if (response.status == 403)
        throw SendError(Kind::recipientNotAllowed);
    // Whatever is left keeps its number, for example 429 or 500, so the caller can tell them apart
    // through status().
    throw SendError::http(response.status);
}

} // namespace quillstead
