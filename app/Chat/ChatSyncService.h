#pragma once

#include "core/Chat/Model/ChatModels.h"
#include "core/Chat/Store/SyncWire.h"
#include "core/Services/Async/OwnerLifetime.h"
#include "core/Services/Http/BackendCall.h"
#include "core/Services/Http/ClientFailure.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillstead {

// The application's client of the chat sync API (CHAT_API_BASE_URL, read once at construction):
// pushes sessions and messages as plain text, deletes them, pulls sessions and message deltas and
// opens what arrives sealed with the account's chat key, and asks which project a transcript
// belongs to. Sends the identity token through the stamped backend layer; a 401 is an ordinary
// failing status and nothing is retried. Ids are one percent-encoded path segment each; an id that
// cannot be one ("", ".", "..") fails as encoding before anything is sent.
//
// Keeps no state but its base URL and its lifetime: calls may overlap, caching and merging are the
// caller's, and destroying the service cancels its calls. Main thread only.
class ChatSyncService
{
public:
    class SyncError : public ClientFailure
    {
    public:
        enum class Kind {
            badResponse, // status(): a status outside 200-299, -1 when the answer was not HTTP
            network,     // the transport failed or was cancelled: networkError(), isCancelled()
            notSignedIn, // no base URL, no sign-in service or no identity token; nothing was sent
            encoding,    // a URL, a record or a value could not be formed or read
        };

        static SyncError badResponse(int status);
        static SyncError notSignedIn();
        static SyncError encoding(const QString &detail);
        // A failed backend call, as this client names it.
        explicit SyncError(const BackendFailure &failure);

        Kind kind() const { return m_kind; }

    private:
        SyncError(Kind kind, FailureKind family, int status, QNetworkReply::NetworkError code, const QString &message);

        Kind m_kind;
    };

    using SessionWire = quillstead::SessionWire;
    using MessageWire = quillstead::MessageWire;
    using RouteProjectCandidate = quillstead::RouteProjectCandidate;
    using RouteProjectResult = quillstead::RouteProjectResult;

    struct MessagesDelta
    {
        QList<ChatMessage> messages;
        QStringList deletedIds;
    };

    ChatSyncService();

    // The base URL forms a URL: otherwise every call fails as notSignedIn without a request.
    bool isConfigured() const { return m_baseURL.has_value(); }

    QCoro::Task<void> uploadSession(ChatSession session) const;
    QCoro::Task<void> deleteSession(QString id) const;
    // The sessions that convert, in the order received. A body that does not decode throws its
    // DecodingError.
    QCoro::Task<QList<ChatSession>> pullSessions() const;
    QCoro::Task<void> uploadMessage(ChatMessage message) const;
    QCoro::Task<void> deleteMessage(QString sessionId, QString messageId) const;
    // The session's messages, or with `since` those changed after it ("since" in the query), and
    // the ids deleted on the server. Logs its outcome; a body that does not decode throws its
    // DecodingError.
    QCoro::Task<MessagesDelta> pullMessagesDelta(QString sessionId, std::optional<QDateTime> since) const;
    // A body that is not JSON throws its DecodingError; one that is not an object fails as encoding.
    QCoro::Task<RouteProjectResult> routeProject(QString transcript, QString currentThreadId,
                                                 QList<RouteProjectCandidate> projects) const;

private:
    // The body of a 2xx answer; any other status fails as badResponse.
    QCoro::Task<QByteArray> perform(QByteArray method, BackendPath path, std::optional<QJsonObject> json) const;
    // The answer as it came; for the pull that logs its status itself.
    QCoro::Task<HttpResponse> answer(QByteArray method, BackendPath path, std::optional<QJsonObject> json) const;
    static std::optional<QByteArray> pullKey();

    std::optional<QString> m_baseURL;
    OwnerLifetime m_lifetime;
};

} // namespace quillstead
