#pragma once

#include "core/Services/Async/Cancellation.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QIODevice>
#include <QList>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>
#include <chrono>
#include <optional>
#include <utility>

class QJsonDocument;

namespace quillstead {

struct HttpRequest
{
    QByteArray method = "GET";
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Inactivity limit: no byte for this long ends the request as timed out.
    std::chrono::milliseconds timeout{60000};
    // The longest the whole request may take, body included; past it the request ends as timed out
    // with no answer.
    std::optional<std::chrono::milliseconds> overallTimeout;
    // A body longer than this is not read: the request stops and the response says bodyTooLarge.
    std::optional<qint64> maxBodyBytes;

    // Replaces any header of the same name (case-insensitive).
    void setHeader(const QByteArray &name, const QByteArray &value);
    void setJsonBody(const QJsonDocument &document);
};

struct HttpResponse
{
    int status = 0; // 0 when no response head arrived
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;
    QNetworkReply::NetworkError networkError = QNetworkReply::NoError;
    QString errorString;
    bool cancelled = false;
    bool timedOut = false;
    // The body passed the request's maxBodyBytes; `body` is then empty.
    bool bodyTooLarge = false;
    // Some of the request left this program: the connection was made and writing began. Told for
    // writes only (a read leaves it false); a refused connection, an unknown host or a failed TLS
    // handshake reached no server's application and is not sent.
    bool requestSent = false;

    bool headReceived() const { return status != 0; }
    // The peer may have acted on the request without its answer reaching us: never repeat it unasked.
    bool answerLost() const { return requestSent && !headReceived(); }
    bool isSuccess() const { return status >= 200 && status < 300; }
    // Case-insensitive; empty when absent.
    QByteArray header(const QByteArray &name) const;
};

// The seam every HTTP client goes through: no cookies, no cache, cancellation by token (the reply is
// aborted on its own thread), and exactly one outcome per request. Reads (GET, HEAD, OPTIONS) go
// through one QNetworkAccessManager per thread, which may send one again on a fresh connection when
// a kept-alive one turns out closed. Every other method is sent once, on a connection of its own,
// and never again whatever becomes of it: a lost answer comes back as answerLost(). Writes follow
// no redirect. Network failures are reported in the response, never thrown.
namespace HttpClient {

// This thread's QNetworkAccessManager (null when the network module is missing).
QObject *networkManager();
QCoro::Task<HttpResponse> send(HttpRequest request, CancellationToken token = {});

} // namespace HttpClient

// A response read as it arrives (server-sent events). Lives in the frame of the coroutine that
// reads it; owners stop it through the token, never by deleting it while a read is awaited.
class HttpStream
{
public:
    explicit HttpStream(const HttpRequest &request, CancellationToken token = {});
    ~HttpStream();
    HttpStream(const HttpStream &) = delete;
    HttpStream &operator=(const HttpStream &) = delete;

    // true once the response head (status and headers) is here; false when the request
    // failed, timed out or was cancelled before it.
    QCoro::Task<bool> waitForHead();
    // The next bytes; nothing when the body has ended, failed, timed out or was cancelled.
    QCoro::Task<std::optional<QByteArray>> read();

    int status() const;
    QByteArray header(const QByteArray &name) const;
    bool headReceived() const { return status() != 0; }
    QNetworkReply::NetworkError error() const;
    QString errorString() const;
    // As HttpResponse's: told for writes only.
    bool requestSent() const;
    bool answerLost() const { return requestSent() && !headReceived(); }
    bool isCancelled() const { return m_cancelled; }
    bool isTimedOut() const { return m_timedOut; }
    // The body ended and the transport reported no error. Qt 6.4 can report a chunked body that the
    // server cut off as ended normally, so for chunked replies this is a claim, not a proof.
    bool finishedCleanly() const;
    // The body ended cleanly and its end was proven by the framing (a Content-Length that was met,
    // which Qt checks). False for chunked bodies: callers that need certainty there rely on an end
    // marker of the content.
    bool endConfirmed() const;

private:
    enum class Wake { Event, Timeout, Cancelled };
    // Waits for the next reply event; a cancellation or the idle limit stops the reply instead.
    QCoro::Task<void> waitForEvent(bool headOnly);
    void stop(Wake why);

    QPointer<QIODevice> m_reply; // the network module's reply
    CancellationToken m_token;
    std::chrono::milliseconds m_timeout;
    bool m_cancelled = false;
    bool m_timedOut = false;
};

} // namespace quillstead
