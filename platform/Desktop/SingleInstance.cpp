#include "platform/Desktop/SingleInstance.h"

#include "core/Services/Coding/PrivateFiles.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <utility>

namespace quillstead {

namespace {
// A message is one line of UTF-8; a client whose unfinished line grows past this is dropped.
constexpr qsizetype maxMessageBytes = 64 * 1024;

class Fd
{
public:
    explicit Fd(int fd = -1)
        : m_fd(fd)
    {
    }
    Fd(Fd &&other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    Fd &operator=(Fd &&) = delete;
    ~Fd() { reset(); }

    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    void reset()
    {
        if (m_fd >= 0)
            ::close(std::exchange(m_fd, -1));
    }
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd;
};

// One connected later instance. parent: the SingleInstance, so its descriptor closes with it.
class Client : public QObject
{
public:
    Client(Fd socket, QObject *parent)
        : QObject(parent)
        , fd(std::move(socket))
        , notifier(fd.get(), QSocketNotifier::Read, this)
    {
    }
    // The descriptor closes now; the object goes once the notifier's signal has returned.
    void drop()
    {
        notifier.setEnabled(false);
        fd.reset();
        deleteLater();
    }

    Fd fd;
    QSocketNotifier notifier; // after fd: unregistered before the descriptor closes
    QByteArray pending;       // the start of a line whose '\n' has not arrived
};

bool toAddress(const QByteArray &path, sockaddr_un &address)
{
    address = {};
    address.sun_family = AF_UNIX;
    // A leading NUL would name the abstract namespace; the terminating NUL must fit.
    if (path.isEmpty() || path.contains('\0') || size_t(path.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return true;
}

// -1 (wait for ever) when the deadline never expires, as poll() takes it.
int remainingMs(const QDeadlineTimer &deadline)
{
    return int(qMin<qint64>(deadline.remainingTime(), std::numeric_limits<int>::max()));
}
} // namespace

SingleInstance::SingleInstance(QString socketPath, QObject *parent)
    : QObject(parent)
    , m_socketPath(std::move(socketPath))
    , m_listenerUser(::geteuid())
{
}

SingleInstance::~SingleInstance()
{
    if (m_serverFd >= 0) {
        delete m_acceptNotifier;
        ::close(m_serverFd);
        // A later run may already have replaced the file with its own socket.
        const QByteArray path = QFile::encodeName(m_socketPath);
        struct stat info = {};
        if (::lstat(path.constData(), &info) == 0 && quint64(info.st_dev) == m_socketDevice
            && quint64(info.st_ino) == m_socketInode)
            ::unlink(path.constData());
    }
    // Last: the next claimer finds the socket of this run gone already.
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

QString SingleInstance::defaultSocketPath()
{
    const QString folder = socketFolder(qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath(), ::geteuid());
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("quillstead.sock"));
}

QString SingleInstance::socketFolder(const QString &runtimeFolder, const QString &temporaryFolder, uint user)
{
    if (!runtimeFolder.isEmpty()) {
        struct stat info = {};
        if (::stat(QFile::encodeName(runtimeFolder).constData(), &info) == 0 && S_ISDIR(info.st_mode)
            && info.st_uid == user && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0)
            return runtimeFolder;
        qCWarning(Log::app, "SingleInstance: the runtime folder %s is not this user's alone — not used",
                  qUtf8Printable(runtimeFolder));
    }
    // Without a runtime folder (su, some remote logins, cron) the temporary folder is shared with every
    // user: only a folder of our own in it will do.
    const QString own = QDir(temporaryFolder).filePath(QStringLiteral("quillstead-%1").arg(user));
    if (PrivateFiles::claimUserFolder(own, user))
        return own;
    qCWarning(Log::app, "SingleInstance: %s is not a folder of this user alone", qUtf8Printable(own));
    return {};
}

bool SingleInstance::listenOrForward(const QStringList &messages, int timeoutMs)
{
    if (m_socketPath.isEmpty()) {
        qCWarning(Log::app,
                  "SingleInstance::listenOrForward: no folder of this user alone for the instance's "
                  "socket — running without it: later starts open windows of their own");
        return true;
    }
    const QDeadlineTimer deadline(timeoutMs);
    bool toldAnotherUser = false;
    for (;;) {
        switch (claim()) {
        case Claim::taken:
            if (m_beforeListen)
                m_beforeListen();
            if (!listen())
                qCWarning(Log::app,
                          "SingleInstance::listenOrForward: this start is the program, but later starts "
                          "cannot hand it their links");
            return true;
        case Claim::failed:
            return true;
        case Claim::held:
            break;
        }
        // The claimer may not listen yet: ask again until it does, or until the claim is free.
        const Handover handover = forward(messages, deadline);
        if (handover == Handover::done)
            return false;
        if (handover == Handover::anotherUser && !toldAnotherUser) {
            toldAnotherUser = true;
            qCWarning(Log::app,
                      "SingleInstance::listenOrForward: the socket at %s is another user's — nothing "
                      "handed over",
                      qPrintable(m_socketPath));
        }
        if (deadline.hasExpired()) {
            qCWarning(Log::app,
                      "SingleInstance::listenOrForward: the running instance did not answer within "
                      "%d ms — this start ends without handing over %lld link(s)",
                      timeoutMs, qlonglong(messages.size()));
            return false;
        }
        ::poll(nullptr, 0, 20);
    }
}

bool SingleInstance::forwardToRunning(const QStringList &messages, int timeoutMs)
{
    if (m_socketPath.isEmpty())
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        switch (claim()) {
        case Claim::taken:
            // Nobody runs: the start goes on to claim it for good, with its application built.
            ::close(std::exchange(m_lockFd, -1));
            return false;
        case Claim::failed:
            return false;
        case Claim::held:
            break;
        }
        // The claimer may not listen yet; the full claim later says what a silent one means.
        if (forward(messages, deadline) == Handover::done)
            return true;
        if (deadline.hasExpired())
            return false;
        ::poll(nullptr, 0, 20);
    }
}

SingleInstance::Claim SingleInstance::claim()
{
    if (m_lockFd >= 0)
        return Claim::taken;
    const QByteArray path = QFile::encodeName(m_socketPath + QStringLiteral(".lock"));
    Fd fd(::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR));
    struct stat info = {};
    if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        qCWarning(Log::app,
                  "SingleInstance::claim: cannot use %s (%s) — running without the single-instance "
                  "channel",
                  path.constData(), fd ? "not this user's file" : std::strerror(errno));
        return Claim::failed;
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK || errno == EINTR)
            return Claim::held;
        qCWarning(Log::app, "SingleInstance::claim: flock failed for %s: %s — running without the claim",
                  path.constData(), std::strerror(errno));
        return Claim::failed;
    }
    m_lockFd = fd.release();
    return Claim::taken;
}

SingleInstance::Handover SingleInstance::forward(const QStringList &messages, const QDeadlineTimer &deadline)
{
    sockaddr_un address;
    if (!toAddress(QFile::encodeName(m_socketPath), address))
        return Handover::unreachable;
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd)
        return Handover::unreachable;
    // A local connect completes at once, or fails with EAGAIN while the listener's backlog is full.
    for (;;) {
        if (::connect(fd.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0 || errno == EISCONN)
            break;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN || deadline.hasExpired())
            return Handover::unreachable;
        ::poll(nullptr, 0, 10);
    }
    // The kernel's record of who listens: a socket another user put there gets nothing, not even a link
    // that carries a sign-in code.
    ucred peer = {};
    socklen_t length = sizeof peer;
    if (::getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != m_listenerUser)
        return Handover::anotherUser;

    QByteArray payload;
    for (const QString &message : messages) {
        if (!message.contains(QLatin1Char('\n')))
            payload += message.toUtf8() + '\n';
    }
    // Local sockets hand the bytes straight to the peer's queue: once written, closing loses nothing.
    qsizetype written = 0;
    while (written < payload.size()) {
        const ssize_t n
            = ::send(fd.get(), payload.constData() + written, size_t(payload.size() - written), MSG_NOSIGNAL);
        if (n >= 0) {
            written += n;
            continue;
        }
        if (errno == EINTR)
            continue;
        pollfd writable{fd.get(), POLLOUT, 0};
        if (errno != EAGAIN || deadline.hasExpired() || ::poll(&writable, 1, remainingMs(deadline)) <= 0) {
            qCWarning(Log::app, "SingleInstance::forward: the running instance took %lld of %lld bytes",
                      qlonglong(written), qlonglong(payload.size()));
            break;
        }
    }
    return Handover::done;
}

bool SingleInstance::listen()
{
    if (m_serverFd >= 0)
        return false;
    const QByteArray target = QFile::encodeName(m_socketPath);
    // Bound owner-only under a name of this process's own beside the path, then renamed into place: the
    // socket is never reachable with wider permissions, and the rename replaces a stale file at the
    // path atomically.
    const QFileInfo targetInfo(m_socketPath);
    const QByteArray socketFile = QFile::encodeName(targetInfo.path()) + "/." + QFile::encodeName(targetInfo.fileName())
        + '.' + QByteArray::number(qint64(::getpid()));
    sockaddr_un address;
    if (!toAddress(target, address) || !toAddress(socketFile, address)) {
        qCWarning(Log::app, "SingleInstance::listen: \"%s\" does not fit a local socket's address (empty or too long)",
                  qPrintable(m_socketPath));
        return false;
    }

    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    const char *step = "socket";
    bool ok = bool(fd);
    if (ok) {
        // Linux gives the socket file the mode of the unbound socket (less the umask).
        ::fchmod(fd.get(), S_IRUSR | S_IWUSR);
        ::unlink(socketFile.constData()); // a run that ended with this process id may have left it
        step = "bind";
        ok = ::bind(fd.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    }
    if (ok) {
        step = "chmod";
        ok = ::chmod(socketFile.constData(), S_IRUSR | S_IWUSR) == 0;
    }
    if (ok) {
        step = "listen"; // before the rename, so that a visible socket always answers
        ok = ::listen(fd.get(), SOMAXCONN) == 0;
    }
    if (ok) {
        step = "rename";
        ok = ::rename(socketFile.constData(), target.constData()) == 0;
    }
    struct stat info = {};
    if (ok) {
        step = "lstat";
        ok = ::lstat(target.constData(), &info) == 0;
    }
    const int error = errno;
    if (!ok)
        ::unlink(socketFile.constData());
    if (!ok) {
        qCWarning(Log::app, "SingleInstance::listen: %s failed for %s: %s", step, qPrintable(m_socketPath),
                  std::strerror(error));
        return false;
    }

    m_socketDevice = quint64(info.st_dev);
    m_socketInode = quint64(info.st_ino);
    m_serverFd = fd.release();
    m_acceptNotifier = new QSocketNotifier(m_serverFd, QSocketNotifier::Read, this);
    connect(m_acceptNotifier, &QSocketNotifier::activated, this, &SingleInstance::acceptClients);
    return true;
}

void SingleInstance::acceptClients()
{
    for (;;) {
        Fd fd(::accept4(m_serverFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!fd) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                qCWarning(Log::app, "SingleInstance::acceptClients: %s", std::strerror(errno));
            return;
        }
        // The file's mode guards only the path (and some systems ignore it on sockets); the kernel's
        // record of who connected is the check: another user's connection is closed unread.
        ucred peer = {};
        socklen_t length = sizeof peer;
        if (::getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::geteuid()) {
            qCWarning(Log::app, "SingleInstance::acceptClients: refused a connection of another user");
            continue;
        }

        auto *client = new Client(std::move(fd), this);
        // A receiver may destroy this object; the client goes with it.
        const QPointer<SingleInstance> alive(this);
        Q_EMIT laterInstanceStarted();
        if (!alive)
            return;
        connect(&client->notifier, &QSocketNotifier::activated, this, [this, client] {
            // One read per wake-up: the notifier fires again while more is queued, and the buffer stays
            // bounded however fast the peer writes.
            char chunk[16 * 1024];
            ssize_t n;
            do {
                n = ::read(client->fd.get(), chunk, sizeof chunk);
            } while (n < 0 && errno == EINTR);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            if (n > 0)
                client->pending.append(chunk, n);

            QStringList lines;
            qsizetype start = 0;
            for (qsizetype end; (end = client->pending.indexOf('\n', start)) >= 0; start = end + 1)
                lines << QString::fromUtf8(client->pending.constData() + start, end - start);
            client->pending.remove(0, start);
            // At the end of the stream an unfinished last line is dropped with the client.
            const bool open = n > 0 && client->pending.size() <= maxMessageBytes;
            if (!open)
                client->drop();

            // A receiver may destroy this object, or run an event loop that would read this client's
            // next lines before these are all delivered.
            const QPointer<Client> alive(client);
            client->notifier.setEnabled(false);
            for (const QString &line : std::as_const(lines)) {
                Q_EMIT messageReceived(line);
                if (!alive)
                    return;
            }
            client->notifier.setEnabled(open);
        });
    }
}

} // namespace quillstead
