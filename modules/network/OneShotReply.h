#pragma once

#include "core/Services/Http/NetworkModule.h"
#include "modules/network/HttpResponseReader.h"

#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

class QAbstractSocket;

namespace quillstead {

// A request sent once on a connection of its own: HTTP/1.1 with "Connection: close", head and body
// in one write, TLS with the system's verification, no redirect followed, no compression asked for.
// Qt's HTTP channel resends a request whose connection closes before the answer (the stale keep-alive
// race) whatever its method; a peer may already have acted on it, so this reply never sends twice:
// a connection that ends early ends the reply. Otherwise it behaves as Qt's replies do: the status
// attribute, raw headers, readyRead, metaDataChanged, downloadProgress, errors, and exactly one
// finished (abort included, as OperationCanceledError).
class OneShotReply : public QNetworkReply
{
    Q_OBJECT

public:
    // Nothing is sent before the event loop turns, so a caller always connects before any signal.
    // A transfer timeout of 0 sets none; otherwise a connection quiet for that long ends as TimeoutError.
    OneShotReply(const QUrl &url, const QByteArray &method, const NetworkModule::Headers &headers,
                 const QByteArray &body, int transferTimeoutMs, QObject *parent);
    ~OneShotReply() override;

    void abort() override;
    qint64 bytesAvailable() const override;
    // The connection was made and writing the request began: the peer may have acted on it.
    bool requestSent() const { return m_requestSent; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;

private:
    void begin();
    void send();
    void readArrived();
    void socketFailed();
    void connectionEnded();
    // Hands on what the reader has made of the bytes so far.
    void deliver();
    void finish(NetworkError error, const QString &text);
    void stillActive();

    QByteArray m_request;                // until written
    QAbstractSocket *m_socket = nullptr; // parent: this
    QTimer m_idle;
    int m_transferTimeoutMs;
    HttpResponseReader m_reader;
    bool m_requestSent = false;
    bool m_headDelivered = false;
    QByteArray m_body; // read by readData from m_bodyRead on
    qsizetype m_bodyRead = 0;
    qint64 m_received = 0;
};

} // namespace quillstead
