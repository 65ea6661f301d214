/*
 * Sends requests through the network module's function table, either whole with one result
 * (HttpClient::send) or piece by piece as the body arrives (HttpStream). Both follow one pattern:
 * start a reply, connect its events, any timer and the cancellation token to a Completion, await
 * it and act on whichever came first. The table is there whenever a reply is, so a null check on
 * the reply has to come before any use of replyModule(). Replies still running are aborted, then
 * freed with deleteLater().
 */
#include "core/Services/Http/HttpClient.h"

#include "core/Services/Async/Completion.h"
#include "core/Services/Http/NetworkModule.h"

#include <QJsonDocument>
#include <QTimer>

namespace quillstead {

namespace {

// What a request or a stream reports when the program's network module is not there to send it.
const char missingModuleText[] = "the network module could not be loaded";

// Reads may be sent again by Qt when a kept-alive connection turns out closed; anything else could be
// acted on twice, so it goes on a connection of its own and never again.
bool isRead(const QByteArray &method)
{
    return method == "GET" || method == "HEAD" || method == "OPTIONS";
}

// Null when the module is missing, which callers must check. A stream passes false for the
// transfer timeout because it runs an idle timer of its own.
QIODevice *startReply(const HttpRequest &request, bool useTransferTimeout)
{
    const NetworkModule *network = NetworkModule::get();
    if (!network)
        return nullptr;
    const auto start = isRead(request.method) ? network->start : network->startOnce;
    return start(request.url, request.method, request.headers, request.body,
                 useTransferTimeout ? static_cast<int>(request.timeout.count()) : 0);
}

// The module that started a reply: there whenever a reply is.
const NetworkModule &replyModule()
{
    return *NetworkModule::get();
}

QByteArray headerOf(const QList<QNetworkReply::RawHeaderPair> &headers, const QByteArray &name)
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

} // namespace

void HttpRequest::setHeader(const QByteArray &name, const QByteArray &value)
{
    // Every entry of that name goes first, so a "content-type" set earlier does not travel beside
    // "Content-Type".
    headers.removeIf([&](const auto &pair) { return pair.first.compare(name, Qt::CaseInsensitive) == 0; });
    headers.append({name, value});
}

void HttpRequest::setJsonBody(const QJsonDocument &document)
{
    body = document.toJson(QJsonDocument::Compact);
    setHeader("Content-Type", "application/json");
}

QByteArray HttpResponse::header(const QByteArray &name) const
{
    return headerOf(headers, name);
}

QObject *HttpClient::networkManager()
{
    const NetworkModule *network = NetworkModule::get();
    return network ? network->manager() : nullptr;
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request, CancellationToken token)
{
    HttpResponse response;
    if (token.isCancelled()) {
        response.cancelled = true;
        response.networkError = QNetworkReply::OperationCanceledError;
        co_return response;
    }

    // A QPointer, because the reply may be deleted while the coroutine is suspended below.
    QPointer<QIODevice> reply = startReply(request, true);
    if (!reply) {
        response.networkError = QNetworkReply::UnknownNetworkError;
        response.errorString = QString::fromLatin1(missingModuleText);
        co_return response;
    }
    enum class End { finished, cancelled, tooLarge, deadline };
    Completion<End> done; // the first of these wins
    replyModule().onFinished(reply, reply, [done] { done.complete(End::finished); });
    if (request.maxBodyBytes) {
        const qint64 limit = *request.maxBodyBytes;
        // A declared length over the limit stops at the head; an undeclared one once it passes.
        replyModule().onProgress(reply, reply, [done, limit](qint64 received, qint64 total) {
            // The total is -1 while the length is unknown, so only the received count can trip
            // then. With a limit of 1000, a body of 1000 bytes passes and one of 1001 stops.
            if (received > limit || total > limit)
                done.complete(End::tooLarge);
        });
    }
    if (request.overallTimeout) {
        auto *deadline = new QTimer(reply.data()); // parent: the reply
        deadline->setSingleShot(true);
        QObject::connect(deadline, &QTimer::timeout, reply.data(), [done] { done.complete(End::deadline); });
        deadline->start(*request.overallTimeout);
    }
    auto registration = token.onCancelled([done] { done.complete(End::cancelled); });
    const End end = co_await done.wait();
    registration.reset();

    if (!reply) { // deleted by someone else; treat as a failed transport
        response.networkError = QNetworkReply::UnknownNetworkError;
        co_return response;
    }
    if (end != End::finished)
        replyModule().abort(reply); // on the reply's own thread: this coroutine runs there
    // Read before the early returns, so that cancelled, timed-out and oversized requests also tell
    // whether a repeat could act twice.
    response.requestSent = replyModule().requestSent(reply);
    if (end == End::cancelled)
        response.cancelled = true;
    // Status and headers are left unread, even if the head had come. A POST that was written and
    // then hits this limit has status 0, so answerLost() is true.
    if (end == End::deadline) {
        response.timedOut = true;
        response.networkError = QNetworkReply::TimeoutError;
        response.errorString = QStringLiteral("the request took longer than its overall time limit");
        reply->deleteLater();
        co_return response;
    }
    response.status = replyModule().status(reply);
    response.headers = replyModule().headers(reply);
    // Status and headers are kept, so a 200 cut off here still has isSuccess() true and no network
    // error; bodyTooLarge is what tells callers that the body is absent.
    if (end == End::tooLarge) {
        response.bodyTooLarge = true;
        reply->deleteLater();
        co_return response;
    }
    response.body = reply->readAll();
    response.networkError = QNetworkReply::NetworkError(replyModule().error(reply));
    response.errorString = reply->errorString();
    // The transfer timeout aborts the reply; only our own cancellation counts as cancelled.
    if (!response.cancelled
        && (response.networkError == QNetworkReply::OperationCanceledError
            || response.networkError == QNetworkReply::TimeoutError)) {
        response.timedOut = true;
        response.networkError = QNetworkReply::TimeoutError;
    }
    reply->deleteLater();
    co_return response;
}

// The request starts right here, before the first wait. If the module is missing, m_reply is null,
// waitForHead() and read() end at once and error() gives UnknownNetworkError.
HttpStream::HttpStream(const HttpRequest &request, CancellationToken token)
    : m_reply(startReply(request, false))
    , m_token(std::move(token))
    , m_timeout(request.timeout)
{
}

HttpStream::~HttpStream()
{
    if (m_reply) {
        if (!replyModule().isFinished(m_reply))
            replyModule().abort(m_reply);
        m_reply->deleteLater();
    }
}

// Returns after one event without saying which, so the callers loop and look at the reply again.
// They also look before they wait: a reply that has already finished signals nothing more, and the
// wait would last until the idle limit.
QCoro::Task<void> HttpStream::waitForEvent(bool headOnly)
{
    Completion<Wake> done;
    QObject guard; // disconnects every connection below when this wait ends
    replyModule().onFinished(m_reply, &guard, [done] { done.complete(Wake::Event); });
    if (headOnly)
        replyModule().onMetaData(m_reply, &guard, [done] { done.complete(Wake::Event); });
    else
        QObject::connect(m_reply.data(), &QIODevice::readyRead, &guard, [done] { done.complete(Wake::Event); });
    // A new timer for each wait makes this a limit on silence, not on the whole stream: with 60000
    // ms, a body that sends something every 50 seconds does not time out.
    QTimer idle;
    idle.setSingleShot(true);
    QObject::connect(&idle, &QTimer::timeout, &guard, [done] { done.complete(Wake::Timeout); });
    idle.start(m_timeout);
    auto registration = m_token.onCancelled([done] { done.complete(Wake::Cancelled); });
    const Wake wake = co_await done.wait();
    stop(wake);
}

QCoro::Task<bool> HttpStream::waitForHead()
{
    while (m_reply && !m_cancelled && !m_timedOut) {
        if (m_token.isCancelled()) {
            stop(Wake::Cancelled);
            break;
        }
        // Asked before the finished check, since a reply that has already ended may still have a
        // head to report.
        if (replyModule().status(m_reply) != 0)
            co_return true;
        if (replyModule().isFinished(m_reply))
            break;
        co_await waitForEvent(true);
    }
    co_return false;
}

QCoro::Task<std::optional<QByteArray>> HttpStream::read()
{
    while (m_reply && !m_cancelled && !m_timedOut) {
        if (m_token.isCancelled()) {
            stop(Wake::Cancelled);
            break;
        }
        // Buffered bytes go out before the finished check, or the tail of a body that ended
        // between two reads would be lost. Cancellation is checked earlier still and drops them.
        if (m_reply->bytesAvailable() > 0)
            co_return m_reply->readAll();
        if (replyModule().isFinished(m_reply))
            break;
        co_await waitForEvent(false);
    }
    co_return std::nullopt;
}

// An event needs no action. Otherwise the flag is raised before the abort and stays up, so later
// waits and reads end at once.
void HttpStream::stop(Wake why)
{
    if (why == Wake::Event || !m_reply)
        return;
    (why == Wake::Cancelled ? m_cancelled : m_timedOut) = true;
    replyModule().abort(m_reply); // on the reply's own thread: the reading coroutine runs there
}

int HttpStream::status() const
{
    return m_reply ? replyModule().status(m_reply) : 0;
}

QByteArray HttpStream::header(const QByteArray &name) const
{
    return m_reply ? headerOf(replyModule().headers(m_reply), name) : QByteArray();
}

QNetworkReply::NetworkError HttpStream::error() const
{
    // The flags come first because an aborted reply reports OperationCanceledError, which would
    // make a timeout look like a cancellation.
    if (m_timedOut)
        return QNetworkReply::TimeoutError;
    if (m_cancelled)
        return QNetworkReply::OperationCanceledError;
    return m_reply ? QNetworkReply::NetworkError(replyModule().error(m_reply)) : QNetworkReply::UnknownNetworkError;
}

QString HttpStream::errorString() const
{
    if (m_timedOut)
        return QStringLiteral("no data within %1 ms").arg(m_timeout.count());
    if (!NetworkModule::get())
        return QString::fromLatin1(missingModuleText);
    return m_reply ? m_reply->errorString() : QStringLiteral("reply lost");
}

bool HttpStream::requestSent() const
{
    return m_reply && replyModule().requestSent(m_reply);
}

bool HttpStream::finishedCleanly() const
{
    // error() also covers the flags, so a stream stopped by the idle limit or the token is not
    // clean even though its reply is finished.
    return m_reply && replyModule().isFinished(m_reply) && error() == QNetworkReply::NoError;
}

bool HttpStream::endConfirmed() const
{
    return finishedCleanly() && !header("Transfer-Encoding").toLower().contains("chunked");
}

} // namespace quillstead
