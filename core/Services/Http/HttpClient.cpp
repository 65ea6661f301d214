#include "core/Services/Http/HttpClient.h"

#include "core/Services/Async/Completion.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QThreadStorage>
#include <QTimer>

namespace quillstead {

namespace {

QNetworkReply *startReply(const HttpRequest &request, bool useTransferTimeout)
{
    QNetworkRequest req(request.url);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (useTransferTimeout)
        req.setTransferTimeout(static_cast<int>(request.timeout.count()));
    for (const auto &[name, value] : request.headers)
        req.setRawHeader(name, value);
    return HttpClient::networkManager()->sendCustomRequest(req, request.method, request.body);
}

int statusOf(const QNetworkReply *reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? status.toInt() : 0;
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

QNetworkAccessManager *HttpClient::networkManager()
{
    // One manager per thread: QNetworkAccessManager is not thread-safe.
    static QThreadStorage<QNetworkAccessManager *> managers;
    if (!managers.hasLocalData()) {
        auto *manager = new QNetworkAccessManager;
        manager->setCookieJar(nullptr);
        manager->setCache(nullptr);
        managers.setLocalData(manager);
    }
    return managers.localData();
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request, CancellationToken token)
{
    HttpResponse response;
    if (token.isCancelled()) {
        response.cancelled = true;
        response.networkError = QNetworkReply::OperationCanceledError;
        co_return response;
    }

    QPointer<QNetworkReply> reply = startReply(request, true);
    enum class End { finished, cancelled, tooLarge, deadline };
    Completion<End> done; // the first of these wins
    QObject::connect(reply.data(), &QNetworkReply::finished, reply.data(), [done] { done.complete(End::finished); });
    if (request.maxBodyBytes) {
        const qint64 limit = *request.maxBodyBytes;
        // A declared length over the limit stops at the head; an undeclared one once it passes.
        QObject::connect(reply.data(), &QNetworkReply::downloadProgress, reply.data(),
                         [done, limit](qint64 received, qint64 total) {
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
        reply->abort(); // on the reply's own thread: this coroutine runs there
    if (end == End::cancelled)
        response.cancelled = true;
    if (end == End::deadline) {
        response.timedOut = true;
        response.networkError = QNetworkReply::TimeoutError;
        response.errorString = QStringLiteral("the request took longer than its overall time limit");
        reply->deleteLater();
        co_return response;
    }
    response.status = statusOf(reply);
    response.headers = reply->rawHeaderPairs();
    if (end == End::tooLarge) {
        response.bodyTooLarge = true;
        reply->deleteLater();
        co_return response;
    }
    response.body = reply->readAll();
    response.networkError = reply->error();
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

HttpStream::HttpStream(const HttpRequest &request, CancellationToken token)
    : m_reply(startReply(request, false))
    , m_token(std::move(token))
    , m_timeout(request.timeout)
{
}

HttpStream::~HttpStream()
{
    if (m_reply) {
        if (!m_reply->isFinished())
            m_reply->abort();
        m_reply->deleteLater();
    }
}

QCoro::Task<void> HttpStream::waitForEvent(bool headOnly)
{
    Completion<Wake> done;
    QObject guard; // disconnects every connection below when this wait ends
    QObject::connect(m_reply.data(), &QNetworkReply::finished, &guard, [done] { done.complete(Wake::Event); });
    if (headOnly) {
        QObject::connect(m_reply.data(), &QNetworkReply::metaDataChanged, &guard,
                         [done] { done.complete(Wake::Event); });
    } else {
        QObject::connect(m_reply.data(), &QIODevice::readyRead, &guard, [done] { done.complete(Wake::Event); });
    }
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
        if (statusOf(m_reply) != 0)
            co_return true;
        if (m_reply->isFinished())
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
        if (m_reply->bytesAvailable() > 0)
            co_return m_reply->readAll();
        if (m_reply->isFinished())
            break;
        co_await waitForEvent(false);
    }
    co_return std::nullopt;
}

void HttpStream::stop(Wake why)
{
    if (why == Wake::Event || !m_reply)
        return;
    (why == Wake::Cancelled ? m_cancelled : m_timedOut) = true;
    m_reply->abort(); // on the reply's own thread: the reading coroutine runs there
}

int HttpStream::status() const
{
    return m_reply ? statusOf(m_reply) : 0;
}

QByteArray HttpStream::header(const QByteArray &name) const
{
    return m_reply ? headerOf(m_reply->rawHeaderPairs(), name) : QByteArray();
}

QNetworkReply::NetworkError HttpStream::error() const
{
    if (m_timedOut)
        return QNetworkReply::TimeoutError;
    if (m_cancelled)
        return QNetworkReply::OperationCanceledError;
    return m_reply ? m_reply->error() : QNetworkReply::UnknownNetworkError;
}

QString HttpStream::errorString() const
{
    if (m_timedOut)
        return QStringLiteral("no data within %1 ms").arg(m_timeout.count());
    return m_reply ? m_reply->errorString() : QStringLiteral("reply lost");
}

bool HttpStream::finishedCleanly() const
{
    return m_reply && m_reply->isFinished() && m_reply->error() == QNetworkReply::NoError && !m_cancelled
           && !m_timedOut;
}

bool HttpStream::endConfirmed() const
{
    return finishedCleanly() && !header("Transfer-Encoding").toLower().contains("chunked");
}

} // namespace quillstead
