#pragma once

#include "core/Chat/Model/ChatWireRecords.h"
#include "core/Chat/Store/SyncWire.h"
#include "core/Services/Async/OwnerLifetime.h"
#include "core/Services/Coding/ChatDateCoding.h"
#include "core/Services/Http/BackendCall.h"
#include "core/Services/Http/ClientFailure.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QNetworkReply>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

namespace quillstead {

// The core module's own client of the chat API: lists sessions and message pages, uploads and
// deletes sessions and messages, and asks which project a transcript belongs to. It hands back the
// wire records (ChatWireRecords) unconverted and takes the identity token at every request; a 401
// earns one forced refresh and one retry. Its request bodies are the sync's (SyncWire). Ids are percent-encoded as
// one path segment each; an id that cannot be one ("", ".", "..") fails as invalidPath before
// anything is sent. Keeps no state but its lifetime: calls may overlap, and destroying the client
// cancels them.
class ChatSessionsClient
{
public:
    using RouteProjectCandidate = quillstead::RouteProjectCandidate;

    struct RouteProjectResult
    {
        QString suggested_project_id;
        double confidence = 0;
        std::optional<QString> reason;

        static RouteProjectResult decode(const JsonReader &in);
        void encode(JsonWriter &out) const;
        friend bool operator==(const RouteProjectResult &, const RouteProjectResult &) = default;
    };

    class ClientError : public ClientFailure
    {
    public:
        enum class Kind {
            http,          // status: a failed answer's status
            notConfigured, // no base URL, or none that forms a URL with the path
            notSignedIn,
            badResponse, // a success answer that did not decode
            network,     // the transport failed or was cancelled: networkError
            invalidPath, // an id that cannot be one path segment; nothing was sent
        };

        static ClientError http(int status);
        static ClientError network(QNetworkReply::NetworkError code, const QString &message);
        explicit ClientError(Kind kind, int status = 0, QNetworkReply::NetworkError code = QNetworkReply::NoError,
                             const QString &message = {});
        explicit ClientError(const BackendFailure &failure);

        Kind kind() const { return m_kind; }

    private:
        Kind m_kind;
    };

    // Requests go through the HttpClient seam; every path is appended to baseURL as text.
    explicit ChatSessionsClient(QString baseURL);

    const QString &baseURL() const { return m_baseURL; }
    bool isConfigured() const { return !m_baseURL.isEmpty(); }

    QCoro::Task<QList<SessionWire>> listSessions() const;
    // `since` is sent as the "since" query item only when it is present and not empty.
    QCoro::Task<MessagesResponse> listMessagesPage(const QString &sessionId, const std::optional<QString> &since) const;
    QCoro::Task<QList<MessageWire>> listMessages(const QString &sessionId, const std::optional<QString> &since) const;
    QCoro::Task<void> uploadSession(const ChatSession &session) const;
    QCoro::Task<void> uploadMessage(const ChatMessage &message) const;
    QCoro::Task<void> deleteMessage(const QString &sessionId, const QString &messageId) const;
    QCoro::Task<void> deleteSession(const QString &id) const;
    // The answer is decoded strictly; a bad one throws the DecodingError itself.
    QCoro::Task<RouteProjectResult> routeProject(const QString &transcript, const QString &currentThreadId,
                                                 const QList<RouteProjectCandidate> &projects) const;

private:
    QCoro::Task<QByteArray> get(BackendPath path) const;
    QCoro::Task<QByteArray> send(QByteArray method, BackendPath path, std::optional<QJsonObject> json) const;
    QCoro::Task<QByteArray> perform(QByteArray method, BackendPath path, std::optional<QByteArray> body) const;

    QString m_baseURL;
    OwnerLifetime m_lifetime;
};

} // namespace quillstead
