// The network module: Qt Network behind the program's NetworkModule table.

#include "core/Services/Http/NetworkModule.h"
#include "modules/network/OneShotReply.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThreadStorage>

namespace {

using quillstead::NetworkModule;

// Creates the thread's manager on first use. QThreadStorage owns it and deletes it when the thread
// ends, and with it the replies that are its children.
QNetworkAccessManager *manager()
{
    // One manager per thread: QNetworkAccessManager is not thread-safe.
    static QThreadStorage<QNetworkAccessManager *> managers;
    if (!managers.hasLocalData()) {
        auto *created = new QNetworkAccessManager;
        // Without a cookie jar and a cache, no cookies or stored answers pass from one request to
        // the next.
        created->setCookieJar(nullptr);
        created->setCache(nullptr);
        managers.setLocalData(created);
    }
    return managers.localData();
}

// Every reply this module hands out is a QNetworkReply.
QNetworkReply *replyOf(QIODevice *device)
{
    // The cast is unchecked, so a device from anywhere but start() or startOnce() must not be
    // passed in.
    return static_cast<QNetworkReply *>(device);
}

const QNetworkReply *replyOf(const QIODevice *device)
{
    return static_cast<const QNetworkReply *>(device);
}

// Sends through Qt's manager, which may reuse a connection. Redirects are followed except from
// https to http. A timeout of 0 or less leaves the request's default in place.
QIODevice *start(const QUrl &url, const QByteArray &method, const NetworkModule::Headers &headers,
                 const QByteArray &body, int transferTimeoutMs)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (transferTimeoutMs > 0)
        request.setTransferTimeout(transferTimeoutMs);
    // setRawHeader() replaces an earlier value, so of two entries with the same name the last one
    // is sent.
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    return manager()->sendCustomRequest(request, method, body);
}

// Unlike start(), this follows no redirect: a 302 comes back as the answer.
QIODevice *startOnce(const QUrl &url, const QByteArray &method, const NetworkModule::Headers &headers,
                     const QByteArray &body, int transferTimeoutMs)
{
    // A child of the manager, as the manager's own replies are.
    return new quillstead::OneShotReply(url, method, headers, body, transferTimeoutMs, manager());
}

// Gives 0 while the reply has no status, as before the head arrives or when the connection fails.
int status(const QIODevice *reply)
{
    const QVariant code = replyOf(reply)->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return code.isValid() ? code.toInt() : 0;
}

} // namespace

// C linkage keeps the symbol's name plain for lookup. The table is a local static, so each call
// returns the same pointer, which the caller must not free.
extern "C" Q_DECL_EXPORT const quillstead::NetworkModule *quillstead_network_module()
{
    static const NetworkModule module{
        .start = &start,
        .startOnce = &startOnce,
        .status = &status,
        .headers = [](const QIODevice *reply) { return replyOf(reply)->rawHeaderPairs(); },
        .error = [](const QIODevice *reply) { return int(replyOf(reply)->error()); },
        .isFinished = [](const QIODevice *reply) { return replyOf(reply)->isFinished(); },
        .requestSent =
            [](const QIODevice *reply) {
                // The cast yields null for a reply from start(), so false there does not mean that
                // nothing was sent.
                const auto *once = qobject_cast<const quillstead::OneShotReply *>(reply);
                return once && once->requestSent();
            },
        .abort = [](QIODevice *reply) { replyOf(reply)->abort(); },
        .onFinished =
            [](QIODevice *reply, QObject *context, std::function<void()> slot) {
                // With `context` as the receiver, the slot is dropped when that object is
                // destroyed and runs in its thread.
                return QObject::connect(replyOf(reply), &QNetworkReply::finished, context, std::move(slot));
            },
        .onMetaData =
            [](QIODevice *reply, QObject *context, std::function<void()> slot) {
                return QObject::connect(replyOf(reply), &QNetworkReply::metaDataChanged, context, std::move(slot));
            },
        .onProgress =
            [](QIODevice *reply, QObject *context, std::function<void(qint64, qint64)> slot) {
                // The slot gets the bytes received and the total, which is -1 when the length is
                // not known.
                return QObject::connect(replyOf(reply), &QNetworkReply::downloadProgress, context, std::move(slot));
            },
        .manager = []() -> QObject * { return manager(); },
    };
    return &module;
}
