#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QDeadlineTimer;
class QSocketNotifier;

namespace quillstead {

// Keeps one running instance per user. The first process claims the instance (a lock on a file beside
// the socket, held for the process's life, so two starts at the same moment become one program) and
// listens on a private local socket; a later one (started from the launcher, or by the desktop for a
// "quillstead://" URL) finds the claim taken, reaches the listener, hands over its messages if any and
// exits. Both lie in a folder only this user can write, and each side checks that the other is the
// same user before anything passes.
// Plain AF_UNIX sockets rather than Qt Network: this runs at every start, before Qt Network is loaded.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(QString socketPath = defaultSocketPath(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // quillstead.sock in the folder socketFolder() picks for this user; empty when there is none.
    static QString defaultSocketPath();
    // The runtime folder when it is the user's and nobody else can write to it; else "quillstead-<user>"
    // in the temporary folder, claimed for the user (PrivateFiles::claimUserFolder); empty when that
    // is not the user's either.
    static QString socketFolder(const QString &runtimeFolder, const QString &temporaryFolder, uint user);

    // True when this process is the one program: it holds the claim and listens (or, without a private
    // folder or a working socket, runs on its own, said in the log). False when a running instance took
    // the messages, or holds the claim and did not answer as this user within the time: exit then.
    bool listenOrForward(const QStringList &messages, int timeoutMs = 2000);
    // True when a running instance took the messages. Needs no application object and leaves the claim
    // free when nobody holds it, so a later start can hand over before it connects to the display.
    bool forwardToRunning(const QStringList &messages, int timeoutMs = 2000);

    // The user a listener must run as to be handed anything (this process's own); tests name another
    // to stand for someone else's socket.
    void setListenerUserForTesting(uint user) { m_listenerUser = user; }
    // Runs between taking the claim and listening; tests start another instance there.
    void setBeforeListenForTesting(std::function<void()> hook) { m_beforeListen = std::move(hook); }

Q_SIGNALS:
    // A later instance reached this one, once per such start and before its messages: most starts
    // name no URL and hand over nothing, yet each asks for the running window.
    void laterInstanceStarted();
    // One message of a later instance, on this object's thread.
    void messageReceived(const QString &message);

private:
    enum class Claim { taken, held, failed };
    enum class Handover { done, unreachable, anotherUser };

    Claim claim();
    Handover forward(const QStringList &messages, const QDeadlineTimer &deadline);
    bool listen();
    void acceptClients();

    QString m_socketPath;
    uint m_listenerUser;
    std::function<void()> m_beforeListen;
    // The claim: a lock on <socket>.lock, held while this object lives. The file is never removed: a
    // start that opened it just before would lock a file nobody else sees.
    int m_lockFd = -1;
    int m_serverFd = -1;
    QSocketNotifier *m_acceptNotifier = nullptr; // parent: this
    // The socket file this instance created, so that it removes only its own on the way out.
    quint64 m_socketDevice = 0;
    quint64 m_socketInode = 0;
};

} // namespace quillstead
