/*
 * Turns each chat API call into a path plus, for uploads and routing, a JSON body, and passes them
 * all down to perform(), the one place that picks the token, sends the request and turns a failed
 * status into a ClientError. Reads go through get() and decode the bytes that come back; uploads,
 * deletes and routing go through send(), and uploads and deletes drop the answer. The public calls
 * use their reference parameters before the first wait, while what must live across one is passed
 * by value.
 */
#include "core/Chat/Transport/ChatSessionsClient.h"

#include "core/Chat/Model/ChatModels.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QJsonDocument>
#include <QUrl>

namespace quillstead {

// ------------------------------------------------------------------------------------------------
// The routing answer, read strictly

ChatSessionsClient::RouteProjectResult ChatSessionsClient::RouteProjectResult::decode(const JsonReader &in)
{
    // The id and the confidence must be there, whereas the reason may be absent. The braces fill
    // the members in declaration order, so the three reads must keep that order.
    return {in.required<QString>(u"suggested_project_id"), in.required<double>(u"confidence"),
            in.optional<QString>(u"reason")};
}

void ChatSessionsClient::RouteProjectResult::encode(JsonWriter &out) const
{
    out.put(u"suggested_project_id", suggested_project_id);
    out.put(u"confidence", confidence);
    out.putIfPresent(u"reason", reason);
}

namespace {

// A read's success answer: one log line and badResponse when it does not decode.
template <typename T>
T decodeRead(const QByteArray &body)
{
    // Only a decoding error is translated; anything else passes through unchanged. Its message
    // survives just in the log, as badResponse carries no detail.
    try {
        return JsonDecoder::plain().decode<T>(body);
    } catch (const DecodingError &error) {
        qCCritical(Log::chat, "ChatSessionsClient decode failed: %s", qUtf8Printable(error.message()));
        throw ChatSessionsClient::ClientError(ChatSessionsClient::ClientError::Kind::badResponse);
    }
}

} // namespace

// ------------------------------------------------------------------------------------------------
// Errors

namespace {
// Indexed by the number of the Kind, so the order must match the enum: invalidPath is 5 and picks
// the sixth name.
constexpr const char *kindNames[] = {"http", "notConfigured", "notSignedIn", "badResponse", "network", "invalidPath"};
using ChatKind = ChatSessionsClient::ClientError::Kind;
// Read in both directions: from a Kind to the family the base class stores, and from a
// BackendFailure's family back to a Kind.
constexpr FailureKindPair<ChatKind> kindPairs[] = {
    {FailureKind::http, ChatKind::http},
    {FailureKind::notConfigured, ChatKind::notConfigured},
    {FailureKind::notSignedIn, ChatKind::notSignedIn},
    {FailureKind::decode, ChatKind::badResponse},
    {FailureKind::transport, ChatKind::network},
    {FailureKind::invalidPath, ChatKind::invalidPath},
};
} // namespace

ChatSessionsClient::ClientError::ClientError(Kind kind, int status, QNetworkReply::NetworkError code,
                                             const QString &message)
    : ClientFailure(familyKindOf(kindPairs, kind),
                    describe("ChatSessionsClient", kindNames[static_cast<int>(kind)], status, message), status, code)
    , m_kind(kind)
{
}

// Network is the fallback for a family without a pair. An answerLost failure, for instance,
// reports kind() network while the base class still receives answerLost, so the finer cause stays
// visible in the family.
ChatSessionsClient::ClientError::ClientError(const BackendFailure &failure)
    : ClientFailure(failure.kind,
                    describe("ChatSessionsClient",
                             kindNames[static_cast<int>(clientKindOf(kindPairs, failure.kind, ChatKind::network))],
                             failure.status, failure.message),
                    failure.status, failure.networkError)
    , m_kind(clientKindOf(kindPairs, failure.kind, ChatKind::network))
{
}

ChatSessionsClient::ClientError ChatSessionsClient::ClientError::http(int status)
{
    return ClientError(Kind::http, status);
}

ChatSessionsClient::ClientError ChatSessionsClient::ClientError::network(QNetworkReply::NetworkError code,
                                                                         const QString &message)
{
    return ClientError(Kind::network, 0, code, message);
}

// ------------------------------------------------------------------------------------------------
// Requests

ChatSessionsClient::ChatSessionsClient(QString baseURL)
    : m_baseURL(std::move(baseURL))
{
}

QCoro::Task<QByteArray> ChatSessionsClient::perform(QByteArray method, BackendPath path,
                                                    std::optional<QByteArray> body) const
{
    // The members are copied into the route before the wait; after it only the local response is
    // used, so the coroutine touches nothing of the client when it resumes.
    BackendRoute route;
    route.baseURL = m_baseURL;
    route.token = BackendToken::identity;
    route.refresh = BackendRefresh::forceOnceOn401;
    route.expireSessionWhenRefused = true;
    route.cancellation = m_lifetime.token();
    // Failures raised inside BackendCall reach callers as ClientError too, the same type the
    // status check below throws.
    route.raise = &raiseAs<ClientError>;
    BackendRequest request{.method = std::move(method), .path = std::move(path), .jsonBody = std::move(body)};
    const HttpResponse response = co_await BackendCall::send(std::move(route), std::move(request));
    if (!response.isSuccess())
        throw ClientError::http(response.status);
    co_return response.body;
}

QCoro::Task<QByteArray> ChatSessionsClient::get(BackendPath path) const
{
    QByteArray body = co_await perform("GET", std::move(path), std::nullopt);
    co_return body;
}

QCoro::Task<QByteArray> ChatSessionsClient::send(QByteArray method, BackendPath path,
                                                 std::optional<QJsonObject> json) const
{
    // Stays unset for a call without JSON, so a DELETE goes out with no body rather than an empty
    // object.
    std::optional<QByteArray> payload;
    if (json)
        payload = QJsonDocument(*json).toJson(QJsonDocument::Compact);
    QByteArray body = co_await perform(std::move(method), std::move(path), std::move(payload));
    co_return body;
}

QCoro::Task<QList<SessionWire>> ChatSessionsClient::listSessions() const
{
    const QByteArray body = co_await get(QStringLiteral("/chat/sessions"));
    co_return decodeRead<SessionsResponse>(body).sessions;
}

QCoro::Task<MessagesResponse> ChatSessionsClient::listMessagesPage(const QString &sessionId,
                                                                   const std::optional<QString> &since) const
{
    BackendPath path = BackendPath("/chat/sessions/").segment(sessionId).literal(QStringLiteral("/messages"));
    // Encoded because a raw plus sign or ampersand would change the meaning of the query:
    // 10:00+02:00 goes out as 10%3A00%2B02%3A00. The result is pure ASCII, so fromLatin1 loses
    // nothing.
    if (since && !since->isEmpty())
        path.literal(QStringLiteral("?since=") + QString::fromLatin1(QUrl::toPercentEncoding(*since)));
    const QByteArray body = co_await get(path);
    co_return decodeRead<MessagesResponse>(body);
}

QCoro::Task<QList<MessageWire>> ChatSessionsClient::listMessages(const QString &sessionId,
                                                                 const std::optional<QString> &since) const
{
    // One request, one page: no further page is asked for here, and only the messages of the
    // answer are passed on.
    MessagesResponse page = co_await listMessagesPage(sessionId, since);
    co_return page.messages;
}

QCoro::Task<void> ChatSessionsClient::uploadSession(const ChatSession &session) const
{
    co_await send("POST", QStringLiteral("/chat/sessions"), SyncWire::sessionBody(session));
}

QCoro::Task<void> ChatSessionsClient::uploadMessage(const ChatMessage &message) const
{
    BackendPath path = BackendPath("/chat/sessions/").segment(message.sessionId).literal(QStringLiteral("/messages"));
    co_await send("POST", std::move(path), SyncWire::messageBody(message));
}

QCoro::Task<void> ChatSessionsClient::deleteMessage(const QString &sessionId, const QString &messageId) const
{
    BackendPath path
        = BackendPath("/chat/sessions/").segment(sessionId).literal(QStringLiteral("/messages/")).segment(messageId);
    co_await send("DELETE", std::move(path), std::nullopt);
}

QCoro::Task<void> ChatSessionsClient::deleteSession(const QString &id) const
{
    BackendPath path = BackendPath("/chat/sessions/").segment(id);
    co_await send("DELETE", std::move(path), std::nullopt);
}

QCoro::Task<ChatSessionsClient::RouteProjectResult> ChatSessionsClient::routeProject(
    const QString &transcript, const QString &currentThreadId, const QList<RouteProjectCandidate> &projects) const
{
    const QJsonObject json = SyncWire::routeProjectBody(transcript, currentThreadId, projects);
    const QByteArray body = co_await send("POST", QStringLiteral("/v1/route-project"), json);
    // Skips decodeRead(), so a caller has two error types to expect: ClientError for a failed
    // request and DecodingError for a bad answer, which is not logged here.
    co_return JsonDecoder::plain().decode<RouteProjectResult>(body);
}

} // namespace quillstead
