#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaObject>

#include <functional>
#include <utility>

class QIODevice;
class QObject;
class QUrl;

namespace quillstead {

// Qt Network, in a module of its own (modules/network): its libraries load with the first request
// instead of at every start. A reply is the module's QNetworkReply seen as the QIODevice it is (read
// it, ask its errorString and delete it later as one); it belongs to the thread that started it.
struct NetworkModule
{
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    // Sent on this thread's manager (no cookies, no cache, safe redirects only). A transfer timeout of
    // 0 sets none.
    QIODevice *(*start)(const QUrl &url, const QByteArray &method, const Headers &headers, const QByteArray &body,
                        int transferTimeoutMs);
    // Sent once on a connection of its own that closes with the answer: never resent, whatever happens
    // to the connection (Qt's manager repeats a request whose connection closed before the answer),
    // and no redirect followed. For requests whose repeat a peer could act on twice.
    QIODevice *(*startOnce)(const QUrl &url, const QByteArray &method, const Headers &headers, const QByteArray &body,
                            int transferTimeoutMs);
    int (*status)(const QIODevice *reply); // 0 until the response head is here
    Headers (*headers)(const QIODevice *reply);
    int (*error)(const QIODevice *reply); // a QNetworkReply::NetworkError
    bool (*isFinished)(const QIODevice *reply);
    // Some of the request left this program (connected, and writing began). Only a reply of startOnce
    // tells; for the others it is false.
    bool (*requestSent)(const QIODevice *reply);
    void (*abort)(QIODevice *reply);
    QMetaObject::Connection (*onFinished)(QIODevice *reply, QObject *context, std::function<void()> slot);
    // The response head (or new metadata) arrived.
    QMetaObject::Connection (*onMetaData)(QIODevice *reply, QObject *context, std::function<void()> slot);
    QMetaObject::Connection (*onProgress)(QIODevice *reply, QObject *context,
                                          std::function<void(qint64 received, qint64 total)> slot);
    // This thread's QNetworkAccessManager.
    QObject *(*manager)();

    // Null when the module is missing (logged).
    static const NetworkModule *get();
};

} // namespace quillstead
