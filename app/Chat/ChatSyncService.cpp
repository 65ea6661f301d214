/*
 * Turns each chat sync operation into one backend request, and its answer into chat models or an
 * error. An operation builds a path and, for an upload, a JSON body through SyncWire; perform()
 * hands both to answer(), which adds the route, awaits BackendCall and returns the response, and
 * perform() then passes on only the body of a success. The message pull calls answer() itself
 * because it logs a failing status before it throws. Pulls decode the body first and only then
 * fetch the chat key to convert the records.
 */
#include "app/Chat/ChatSyncService.h"

#include "core/Chat/Store/ChatCrypto.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QJsonDocument>
#include <QUrl>

namespace quillstead {

// ------------------------------------------------------------------------------------------------
// Errors

namespace {

using SyncKind = ChatSyncService::SyncError::Kind;

// Indexed by the integer value of Kind, so the names must stand in the order of the enum:
// Kind::network is 1 and reads "network".
constexpr const char *kindNames[] = {"badResponse", "network", "notSignedIn", "encoding"};

// Without a usable base URL the sync counts as signed out; a refused id is a value not formed.
constexpr FailureKindPair<SyncKind> kindPairs[] = {
    {FailureKind::http, SyncKind::badResponse},          {FailureKind::transport, SyncKind::network},
    {FailureKind::cancelled, SyncKind::network},         {FailureKind::notSignedIn, SyncKind::notSignedIn},
    {FailureKind::notConfigured, SyncKind::notSignedIn}, {FailureKind::invalidPath, SyncKind::encoding},
    {FailureKind::decode, SyncKind::encoding},
};

} // namespace

ChatSyncService::SyncError::SyncError(Kind kind, FailureKind family, int status, QNetworkReply::NetworkError code,
                                      const QString &message)
    : ClientFailure(family, describe("SyncError", kindNames[static_cast<int>(kind)], status, message), status, code)
    , m_kind(kind)
{
}

// The mapped kind and the original failure kind are both kept. A cancelled call therefore has kind
// network, while its family still says cancelled.
ChatSyncService::SyncError::SyncError(const BackendFailure &failure)
    : SyncError(clientKindOf(kindPairs, failure.kind, SyncKind::network), failure.kind, failure.status,
                failure.networkError, failure.message)
{
}

ChatSyncService::SyncError ChatSyncService::SyncError::badResponse(int status)
{
    return SyncError(Kind::badResponse, FailureKind::http, status, QNetworkReply::NoError, {});
}

ChatSyncService::SyncError ChatSyncService::SyncError::notSignedIn()
{
    return SyncError(Kind::notSignedIn, FailureKind::notSignedIn, 0, QNetworkReply::NoError, {});
}

ChatSyncService::SyncError ChatSyncService::SyncError::encoding(const QString &detail)
{
    return SyncError(Kind::encoding, FailureKind::decode, 0, QNetworkReply::NoError, detail);
}

// ------------------------------------------------------------------------------------------------
// Requests

namespace {

const QString sessionsPath = QStringLiteral("/chat/sessions");

BackendPath sessionPath(const QString &sessionId)
{
    // The slash belongs to the fixed part of the path; only the id goes through segment(), so a
    // slash inside an id cannot add a path level.
    return BackendPath(sessionsPath + QLatin1Char('/')).segment(sessionId);
}

BackendPath messagesPath(const QString &sessionId)
{
    return sessionPath(sessionId).literal(QStringLiteral("/messages"));
}

} // namespace

ChatSyncService::ChatSyncService()
{
    const std::optional<QString> raw = AppConfig::shared().raw(AppConfig::ChatApiBaseUrl);
    // The URL is tried with a real path before it is kept. A value that forms no endpoint leaves
    // m_baseURL empty, the same state as no value at all, and answer() then refuses every call.
    if (raw && BackendCall::endpoint(*raw, sessionsPath))
        m_baseURL = raw;
}

// Parameters are taken by value because the coroutine can suspend: its frame then owns them,
// whatever the caller's variables do meanwhile. After the co_await nothing of the service is read,
// here or in the methods built on this one.
QCoro::Task<HttpResponse> ChatSyncService::answer(QByteArray method, BackendPath path,
                                                  std::optional<QJsonObject> json) const
{
    // Thrown inside a coroutine, so the caller meets it when it awaits the task, not at the call
    // itself.
    if (!m_baseURL)
        throw SyncError::notSignedIn();
    BackendRoute route;
    route.baseKey = AppConfig::ChatApiBaseUrl;
    route.baseURL = m_baseURL;
    route.token = BackendToken::identity;
    route.refresh = BackendRefresh::ifNeeded;
    route.layer = BackendLayer::stamped;
    // Ties the request to m_lifetime, which ends with the service.
    route.cancellation = m_lifetime.token();
    // Failures inside BackendCall surface as SyncError, so callers handle one error type for
    // transport, sign-in and path problems.
    route.raise = &raiseAs<SyncError>;
    std::optional<QByteArray> body;
    // GET and DELETE pass nullopt and carry no body, which differs from sending an empty object.
    if (json)
        body = QJsonDocument(*json).toJson(QJsonDocument::Compact);
    BackendRequest request{.method = std::move(method), .path = std::move(path), .jsonBody = std::move(body)};
    HttpResponse response = co_await BackendCall::send(std::move(route), std::move(request));
    co_return response;
}

QCoro::Task<QByteArray> ChatSyncService::perform(QByteArray method, BackendPath path,
                                                 std::optional<QJsonObject> json) const
{
    const HttpResponse response = co_await answer(std::move(method), std::move(path), std::move(json));
    if (!response.isSuccess())
        throw SyncError::badResponse(response.status);
    co_return response.body;
}

std::optional<QByteArray> ChatSyncService::pullKey()
{
    try {
        return ChatCrypto::masterKey();
    } catch (...) {
        // Every exception is swallowed on purpose: a missing key must not fail the whole pull.
        return std::nullopt; // sealed records stay closed; plain ones still arrive
    }
}

QCoro::Task<void> ChatSyncService::uploadSession(ChatSession session) const
{
    co_await perform("POST", sessionsPath, SyncWire::sessionBody(session));
}

QCoro::Task<void> ChatSyncService::deleteSession(QString id) const
{
    co_await perform("DELETE", sessionPath(id), std::nullopt);
}

QCoro::Task<QList<ChatSession>> ChatSyncService::pullSessions() const
{
    const QByteArray body = co_await perform("GET", sessionsPath, std::nullopt);
    const SessionsResponse response = JsonDecoder::plain().decode<SessionsResponse>(body);
    // The key is asked for only after the body has decoded, so a failed request or a broken body
    // never touches it.
    co_return SyncWire::sessions(response.sessions, pullKey());
}

QCoro::Task<void> ChatSyncService::uploadMessage(ChatMessage message) const
{
    co_await perform("POST", messagesPath(message.sessionId), SyncWire::messageBody(message));
}

QCoro::Task<void> ChatSyncService::deleteMessage(QString sessionId, QString messageId) const
{
    // For session "s1" and message "m2" this gives /chat/sessions/s1/messages/m2.
    BackendPath path = messagesPath(sessionId).literal(QStringLiteral("/")).segment(messageId);
    co_await perform("DELETE", std::move(path), std::nullopt);
}

QCoro::Task<ChatSyncService::MessagesDelta> ChatSyncService::pullMessagesDelta(QString sessionId,
                                                                               std::optional<QDateTime> since) const
{
    BackendPath path = messagesPath(sessionId);
    if (since) {
        // An empty text marks a date that cannot be written. Without the check the request would
        // go out with a bare "?since=".
        const QString text = SyncWire::dateText(*since);
        if (text.isEmpty())
            throw SyncError::encoding(QStringLiteral("since cannot be written as a date"));
        // Colons and plus signs are escaped too: "12:30" becomes "12%3A30", and a plus cannot be
        // read as a space. The escaped text is pure ASCII, so fromLatin1 loses nothing.
        path.literal(QStringLiteral("?since=") + QString::fromLatin1(QUrl::toPercentEncoding(text)));
    }
    const HttpResponse response = co_await answer("GET", std::move(path), std::nullopt);
    // Held in a variable for the whole method because the log calls below borrow its constData()
    // pointer.
    const QByteArray session = sessionId.toUtf8();
    if (!response.isSuccess()) {
        qCCritical(Log::chatSync, "pullMessages session=%s http=%d", session.constData(), response.status);
        throw SyncError::badResponse(response.status);
    }
    // Declared outside the try block so that it outlives it; only the decoding is guarded.
    MessagesResponse decoded;
    try {
        decoded = JsonDecoder::plain().decode<MessagesResponse>(response.body);
    } catch (const DecodingError &error) {
        qCCritical(Log::chatSync, "pullMessages decode failed session=%s bytes=%lld err=%s", session.constData(),
                   static_cast<long long>(response.body.size()), qUtf8Printable(error.message()));
        // Rethrows the same DecodingError; it is logged here but not turned into a SyncError.
        throw;
    }
    MessagesDelta delta{SyncWire::messages(decoded.messages, pullKey()), decoded.deleted_ids};
    // The two counts show what the conversion left out: wire=5 with decoded=3 means two received
    // records gave no message.
    qCWarning(Log::chatSync, "pullMessages session=%s wire=%lld decoded=%lld deleted=%lld", session.constData(),
              static_cast<long long>(decoded.messages.size()), static_cast<long long>(delta.messages.size()),
              static_cast<long long>(delta.deletedIds.size()));
    co_return delta;
}

QCoro::Task<ChatSyncService::RouteProjectResult> ChatSyncService::routeProject(
    QString transcript, QString currentThreadId, QList<RouteProjectCandidate> projects) const
{
    const QJsonObject json = SyncWire::routeProjectBody(transcript, currentThreadId, projects);
    // This path lies outside /chat/sessions but uses the same base URL, token and error mapping.
    const QByteArray body = co_await perform("POST", QStringLiteral("/v1/route-project"), json);
    const std::optional<RouteProjectResult> result = RouteProjectResult::read(body);
    if (!result)
        throw SyncError::encoding(QStringLiteral("the routing answer is not a JSON object"));
    co_return *result;
}

} // namespace quillstead
