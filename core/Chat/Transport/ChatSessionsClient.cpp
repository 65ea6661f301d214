#include "core/Chat/Transport/ChatSessionsClient.h"

#include "core/Chat/Model/ChatModels.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QJsonDocument>
#include <QUrl>

namespace quillstead {

// ------------------------------------------------------------------------------------------------
// Wire records: keys exactly as the backend writes them; dates, roles and kinds stay strings.

ChatSessionsClient::WireSession ChatSessionsClient::WireSession::decode(const JsonReader &in)
{
    WireSession s;
    s.id = in.required<QString>(u"id");
    s.title_plaintext = in.optional<QString>(u"title_plaintext");
    s.created_at = in.required<QString>(u"created_at");
    s.updated_at = in.required<QString>(u"updated_at");
    s.recipient_name = in.optional<QString>(u"recipient_name");
    s.recipient_handle = in.optional<QString>(u"recipient_handle");
    s.channel = in.optional<QString>(u"channel");
    s.status = in.optional<QString>(u"status");
    return s;
}

void ChatSessionsClient::WireSession::encode(JsonWriter &out) const
{
    out.put(u"id", id);
    out.putIfPresent(u"title_plaintext", title_plaintext);
    out.put(u"created_at", created_at);
    out.put(u"updated_at", updated_at);
    out.putIfPresent(u"recipient_name", recipient_name);
    out.putIfPresent(u"recipient_handle", recipient_handle);
    out.putIfPresent(u"channel", channel);
    out.putIfPresent(u"status", status);
}

ChatSessionsClient::WireMessage ChatSessionsClient::WireMessage::decode(const JsonReader &in)
{
    WireMessage m;
    m.id = in.required<QString>(u"id");
    m.session_id = in.required<QString>(u"session_id");
    m.role = in.required<QString>(u"role");
    m.body_plaintext = in.optional<QString>(u"body_plaintext");
    m.status = in.optional<QString>(u"status");
    m.created_at = in.required<QString>(u"created_at");
    m.attachment_ids = in.required<QStringList>(u"attachment_ids");
    m.source = in.optional<QString>(u"source");
    m.cron_job_name = in.optional<QString>(u"cron_job_name");
    m.kind = in.optional<QString>(u"kind");
    m.payload_json = in.optional<QString>(u"payload_json");
    m.resolves_message_id = in.optional<QString>(u"resolves_message_id");
    return m;
}

void ChatSessionsClient::WireMessage::encode(JsonWriter &out) const
{
    out.put(u"id", id);
    out.put(u"session_id", session_id);
    out.put(u"role", role);
    out.putIfPresent(u"body_plaintext", body_plaintext);
    out.putIfPresent(u"status", status);
    out.put(u"created_at", created_at);
    out.put(u"attachment_ids", attachment_ids);
    out.putIfPresent(u"source", source);
    out.putIfPresent(u"cron_job_name", cron_job_name);
    out.putIfPresent(u"kind", kind);
    out.putIfPresent(u"payload_json", payload_json);
    out.putIfPresent(u"resolves_message_id", resolves_message_id);
}

ChatSessionsClient::MessagesPage ChatSessionsClient::MessagesPage::decode(const JsonReader &in)
{
    return {in.required<QList<WireMessage>>(u"messages"), in.optional<QStringList>(u"deleted_ids").value_or(QStringList())};
}

void ChatSessionsClient::MessagesPage::encode(JsonWriter &out) const
{
    out.put(u"messages", messages);
    out.put(u"deleted_ids", deletedIds);
}

ChatSessionsClient::RouteProjectResult ChatSessionsClient::RouteProjectResult::decode(const JsonReader &in)
{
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

struct SessionsEnvelope
{
    QList<ChatSessionsClient::WireSession> sessions;

    static SessionsEnvelope decode(const JsonReader &in)
    {
        return {in.required<QList<ChatSessionsClient::WireSession>>(u"sessions")};
    }
    void encode(JsonWriter &out) const { out.put(u"sessions", sessions); }
};

// A read's success answer: one log line and badResponse when it does not decode.
template<typename T>
T decodeRead(const QByteArray &body)
{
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
constexpr const char *kindNames[] = {"http", "notConfigured", "notSignedIn", "badResponse", "network", "invalidPath"};
using ChatKind = ChatSessionsClient::ClientError::Kind;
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

ChatSessionsClient::ClientError::ClientError(const BackendFailure &failure)
    : ClientFailure(failure.kind,
                    describe("ChatSessionsClient", kindNames[static_cast<int>(clientKindOf(kindPairs, failure.kind, ChatKind::network))], failure.status,
                             failure.message),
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
    BackendRoute route;
    route.baseURL = m_baseURL;
    route.token = BackendToken::identity;
    route.refresh = BackendRefresh::forceOnceOn401;
    route.expireSessionWhenRefused = true;
    route.cancellation = m_lifetime.token();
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

QCoro::Task<QByteArray> ChatSessionsClient::send(QByteArray method, BackendPath path, std::optional<QJsonObject> json) const
{
    std::optional<QByteArray> payload;
    if (json)
        payload = QJsonDocument(*json).toJson(QJsonDocument::Compact);
    QByteArray body = co_await perform(std::move(method), std::move(path), std::move(payload));
    co_return body;
}

QCoro::Task<QList<ChatSessionsClient::WireSession>> ChatSessionsClient::listSessions() const
{
    const QByteArray body = co_await get(QStringLiteral("/chat/sessions"));
    co_return decodeRead<SessionsEnvelope>(body).sessions;
}

QCoro::Task<ChatSessionsClient::MessagesPage> ChatSessionsClient::listMessagesPage(const QString &sessionId,
                                                                                   const std::optional<QString> &since) const
{
    BackendPath path = BackendPath("/chat/sessions/").segment(sessionId).literal(QStringLiteral("/messages"));
    if (since && !since->isEmpty())
        path.literal(QStringLiteral("?since=") + QString::fromLatin1(QUrl::toPercentEncoding(*since)));
    const QByteArray body = co_await get(path);
    co_return decodeRead<MessagesPage>(body);
}

QCoro::Task<QList<ChatSessionsClient::WireMessage>> ChatSessionsClient::listMessages(const QString &sessionId,
                                                                                     const std::optional<QString> &since) const
{
    MessagesPage page = co_await listMessagesPage(sessionId, since);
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
    BackendPath path =
        BackendPath("/chat/sessions/").segment(sessionId).literal(QStringLiteral("/messages/")).segment(messageId);
    co_await send("DELETE", std::move(path), std::nullopt);
}

QCoro::Task<void> ChatSessionsClient::deleteSession(const QString &id) const
{
    BackendPath path = BackendPath("/chat/sessions/").segment(id);
    co_await send("DELETE", std::move(path), std::nullopt);
}

QCoro::Task<ChatSessionsClient::RouteProjectResult>
ChatSessionsClient::routeProject(const QString &transcript, const QString &currentThreadId,
                                 const QList<RouteProjectCandidate> &projects) const
{
    const QJsonObject json = SyncWire::routeProjectBody(transcript, currentThreadId, projects);
    const QByteArray body = co_await send("POST", QStringLiteral("/v1/route-project"), json);
    co_return JsonDecoder::plain().decode<RouteProjectResult>(body);
}

} // namespace quillstead
