#pragma once

#include <QObject>
#include <QStringList>

class QSocketNotifier;

namespace quillstead {

// Keeps one running instance per user: the first process listens on a private local socket; a later
// one (started from the launcher, or by the desktop for a "quillstead://" URL) reaches it, hands over
// its messages if any and exits. Only the same user can connect, and the socket lives in the user's
// runtime folder.
// Plain AF_UNIX sockets rather than Qt Network: this runs at every start, before Qt Network is loaded.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(QString socketPath = defaultSocketPath(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // $XDG_RUNTIME_DIR/quillstead.sock (the temporary folder when there is no runtime folder).
    static QString defaultSocketPath();

    // True when this process is the first and now listens. False when a running instance took the
    // messages (this process should exit), or when listening failed.
    bool listenOrForward(const QStringList &messages, int timeoutMs = 2000);

Q_SIGNALS:
    // A later instance reached this one, once per such start and before its messages: most starts
    // name no URL and hand over nothing, yet each asks for the running window.
    void laterInstanceStarted();
    // One message of a later instance, on this object's thread.
    void messageReceived(const QString &message);

private:
    bool forward(const QStringList &messages, int timeoutMs);
    bool listen();
    void acceptClients();

    QString m_socketPath;
    int m_serverFd = -1;
    QSocketNotifier *m_acceptNotifier = nullptr; // parent: this
    // The socket file this instance created, so that it removes only its own on the way out.
    quint64 m_socketDevice = 0;
    quint64 m_socketInode = 0;
};

} // namespace quillstead
