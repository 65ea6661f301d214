#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>

namespace quillstead {

// Keeps one running instance per user: the first process listens on a private local socket; a later
// one (started by the desktop for a "quillstead://" URL) hands its messages to it and exits. Only
// the same user can connect, and the socket lives in the user's runtime folder.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(QString socketPath = defaultSocketPath(), QObject *parent = nullptr);

    // $XDG_RUNTIME_DIR/quillstead.sock (the temporary folder when there is no runtime folder).
    static QString defaultSocketPath();

    // True when this process is the first and now listens. False when a running instance took the
    // messages: this process should exit.
    bool listenOrForward(const QStringList &messages, int timeoutMs = 2000);

Q_SIGNALS:
    // One message of a later instance, on this object's thread.
    void messageReceived(const QString &message);

private:
    bool forward(const QStringList &messages, int timeoutMs);
    void readClient(class QLocalSocket *socket);

    QString m_socketPath;
    QLocalServer m_server;
};

} // namespace quillstead
