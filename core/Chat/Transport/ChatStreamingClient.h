#pragma once

#include "core/Chat/Transport/EventStreamReader.h"
#include "core/Chat/Transport/StreamOpenRetryPolicy.h"
#include "core/Services/Async/Cancellation.h"
#include "core/Services/Http/BackendProtocol.h"
#include "core/Services/Http/ClientFailure.h"
#include "core/Services/Http/HttpClient.h"
#include "core/Services/Instance/InstanceClient.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkReply>
#include <QStringList>
#include <QTimeZone>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace quillstead {

class ChatMessage;

// Carries one chat turn to the user's cloud instance: builds the chat-completions request from the
// thread, wakes a sleeping instance, opens the stream with retries and hands the reply back as
// events. Every turn runs in its own task; the client shares nothing between turns.
class ChatStreamingClient
{
public:
    using Event = ChatStreamEvent;

    // Why a turn failed before its reply began.
    class StreamError : public ClientFailure
    {
    public:
        enum class Kind {
            badResponse, // status: the HTTP status that ended the attempt to open
            notSignedIn,
            noAssistant, // no connection host, or none that forms a URL
            network,     // the open failed in the transport: networkError
            // status: a success whose body is not an event stream (a captive portal's page, JSON
            // of another service); the message names its content type
            notEventStream,
        };

        static StreamError badResponse(int status);
        static StreamError network(QNetworkReply::NetworkError code, const QString &message);
        // The request went out and the connection ended before an answer: the turn may be running,
        // so it is not sent again. A network kind whose failureKind() is answerLost.
        static StreamError answerLost(QNetworkReply::NetworkError code, const QString &message);
        static StreamError notEventStream(int status, const QString &contentType);
        explicit StreamError(Kind kind, int status = 0, QNetworkReply::NetworkError code = QNetworkReply::NoError,
                             const QString &message = {});

        Kind kind() const { return m_kind; }

    private:
        StreamError(Kind kind, FailureKind family, int status, QNetworkReply::NetworkError code,
                    const QString &message);
        Kind m_kind;
    };

    // The events of one turn, buffered without limit so nothing produced before the caller starts
    // reading is lost. One reader at a time, on the thread that started the turn. Dropping the
    // last copy of the stream cancels its turn, so nobody keeps reading and buffering a reply no
    // one will read.
    class EventStream
    {
    public:
        // The next event in production order; nothing once the turn has ended normally (after its
        // done). Throws what ended it otherwise: StreamError, OperationCancelled.
        QCoro::Task<std::optional<Event>> next();
        // The next event when one is already queued, without awaiting; nothing otherwise.
        std::optional<Event> takeReady();
        bool isFinished() const;

    private:
        friend class ChatStreamingClient;
        struct Channel;
        struct Holder;
        EventStream(std::shared_ptr<Channel> channel, CancellationSource turn);
        std::shared_ptr<Channel> m_channel;
        std::shared_ptr<Holder> m_holder; // shared by the copies; the last one cancels the turn
    };

    struct Options
    {
        // "http" only for the loopback stand-in backend; the gateway is reached over TLS.
        QString gatewayScheme = QStringLiteral("https");
        StreamOpenRetryPolicy::JitterSource jitter = StreamOpenRetryPolicy::systemJitter();
    };

    // The instance client of API_BASE_URL. The gateway is reached over https, or over http when the
    // instance service itself is plain http on loopback (the stand-in backend).
    ChatStreamingClient();
    explicit ChatStreamingClient(InstanceClient instance);
    ChatStreamingClient(InstanceClient instance, Options options);

    // A connection host is stored under the current scope (an empty one counts).
    bool isConfigured() const;

    // Starts the turn and returns its events at once. `attachmentIds` does not change the request: the
    // ids sent come from the history, and the gateway fetches the files itself. Cancelling `token` stops the turn: a
    // pause, a wake or the reading ends and the stream ends with OperationCancelled.
    EventStream stream(const QString &sessionId, const QList<ChatMessage> &history, const QStringList &attachmentIds,
                       const QStringList &extraSystemMessages, CancellationToken token = {}) const;

    // The request body of a turn (the current-time message given).
    static QJsonObject requestBody(const QList<ChatMessage> &history, const QStringList &extraSystemMessages,
                                   const QString &currentTimeMessage);
    static QString buildCurrentTimeSystemMessage(const QDateTime &now, const QTimeZone &zone, const QLocale &locale);
    // Timeouts, refused or closed connections, unknown hosts, temporary network failures, TLS
    // handshake failures, proxy timeouts and unknown network errors; every other error is fatal.
    static bool isRetryableNetworkError(QNetworkReply::NetworkError error);

private:
    struct Turn;
    static QCoro::Task<void> runTurn(std::shared_ptr<Turn> turn);
    static QCoro::Task<void> openAndRead(std::shared_ptr<Turn> turn, HttpRequest request);
    static QCoro::Task<void> awaitInstanceAwake(std::shared_ptr<Turn> turn);

    InstanceClient m_instance;
    Options m_options;
};

} // namespace quillstead
