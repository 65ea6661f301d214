#include "platform/Desktop/SingleInstance.h"
#include "platform/Desktop/UrlSchemeHandler.h"
#include "tests/support/TempFixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <latch>
#include <memory>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace quillstead;

namespace {

sockaddr_un addressOf(const QString &path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    EXPECT_LT(size_t(name.size()), sizeof(address.sun_path));
    qstrncpy(address.sun_path, name.constData(), sizeof(address.sun_path));
    return address;
}

// A later instance driven by hand, to choose how its bytes reach the listener.
class RawClient
{
public:
    explicit RawClient(const QString &path)
        : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        const sockaddr_un address = addressOf(path);
        EXPECT_EQ(::connect(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    }
    ~RawClient() { ::close(m_fd); }

    // Failures are expected once the listener has dropped this client.
    void send(const QByteArray &bytes) { (void)::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL); }
    void finish() { ::shutdown(m_fd, SHUT_WR); }
    // True once the listener has closed its end.
    bool dropped() const
    {
        pollfd readable{m_fd, POLLIN, 0};
        char byte;
        return ::poll(&readable, 1, 0) == 1 && ::recv(m_fd, &byte, 1, MSG_DONTWAIT) <= 0;
    }

private:
    int m_fd;
};

// The first instance, on a path in a folder of its own, and what it has heard.
struct FirstInstance
{
    test::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("q.sock"));
    SingleInstance instance{path};
    QStringList received;

    bool listens()
    {
        QObject::connect(&instance, &SingleInstance::messageReceived, [this](const QString &m) { received << m; });
        return instance.listenOrForward({});
    }
};

TEST(SingleInstance, ALaterInstanceHandsItsMessagesToTheFirst)
{
    FirstInstance first;
    ASSERT_TRUE(first.listens());
    const QString &path = first.path;
    QStringList &received = first.received;

    // The later instance blocks while it delivers; the first answers on its event loop, so the
    // second runs on a thread of its own, as it would in its own process.
    bool secondListens = true;
    std::thread later([&] {
        SingleInstance second(path);
        secondListens = second.listenOrForward({QStringLiteral("quillstead://auth?code=1&state=s"),
                                                QStringLiteral("bad\nline"), QStringLiteral("quillstead://auth?x=é")});
    });
    ASSERT_TRUE(test::processEventsUntil([&] { return received.size() == 2; }));
    later.join();
    EXPECT_FALSE(secondListens);
    EXPECT_EQ(
        received,
        (QStringList{QStringLiteral("quillstead://auth?code=1&state=s"), QString::fromUtf8("quillstead://auth?x=é")}));
}

// A start from the desktop's launcher names no URL: it still reaches the running instance, as a start
// for a callback does, once per start and before that start's URLs.
TEST(SingleInstance, EveryLaterStartIsAnnouncedWhetherOrNotItHandsOverAnything)
{
    const QString url = QStringLiteral("quillstead://auth?code=1");
    const QString start = QStringLiteral("start");
    const struct
    {
        const char *name;
        QStringList messages;
        QStringList heard;
    } cases[] = {
        {"a start without a URL", {}, {start}},
        {"a start for a callback", {url}, {start, url}},
        {"a start whose only line cannot be sent", {QStringLiteral("bad\nline")}, {start}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FirstInstance first;
        QStringList heard;
        QObject::connect(&first.instance, &SingleInstance::laterInstanceStarted, [&] { heard << start; });
        QObject::connect(&first.instance, &SingleInstance::messageReceived, [&heard](const QString &m) { heard << m; });
        ASSERT_TRUE(first.listens());

        bool secondListens = true;
        std::thread later([&] { secondListens = SingleInstance(first.path).listenOrForward(c.messages); });
        const bool arrived = test::processEventsUntil([&] { return heard.size() == c.heard.size(); });
        later.join();
        ASSERT_TRUE(arrived) << heard.join(u',').toStdString();
        EXPECT_FALSE(secondListens);
        // Nothing more comes of the closed connection.
        test::processEventsUntil([] { return false; }, 50);
        EXPECT_EQ(heard, c.heard);
    }
}

// A later start hands over before it connects to the display; with nobody running, it must leave the
// claim free for the full start that follows, or that start would wait on itself.
TEST(SingleInstance, AnEarlyHandOverReachesOnlyARunningInstanceAndLeavesTheClaimFree)
{
    const QString url = QStringLiteral("quillstead://auth?code=1");
    {
        SCOPED_TRACE("an instance runs");
        FirstInstance first;
        ASSERT_TRUE(first.listens());
        bool handed = false;
        std::thread later([&] { handed = SingleInstance(first.path).forwardToRunning({url}); });
        const bool arrived = test::processEventsUntil([&] { return first.received.size() == 1; });
        later.join();
        ASSERT_TRUE(arrived);
        EXPECT_TRUE(handed);
        EXPECT_EQ(first.received, QStringList{url});
    }
    {
        SCOPED_TRACE("nobody runs");
        test::TempDir dir;
        const QString path = dir.filePath(QStringLiteral("q.sock"));
        SingleInstance early(path);
        EXPECT_FALSE(early.forwardToRunning({url}, 200));
        SingleInstance full(path);
        EXPECT_TRUE(full.listenOrForward({url}, 200));
        // The full start listens: a later one reaches it.
        QStringList received;
        QObject::connect(&full, &SingleInstance::messageReceived, [&](const QString &m) { received << m; });
        bool handed = false;
        std::thread later([&] { handed = SingleInstance(path).forwardToRunning({url}); });
        const bool arrived = test::processEventsUntil([&] { return received.size() == 1; });
        later.join();
        EXPECT_TRUE(arrived);
        EXPECT_TRUE(handed);
    }
}

TEST(SingleInstance, AStaleSocketIsReplaced)
{
    test::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("q.sock"));
    {
        QFile stale(path); // what a crashed run leaves behind
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    SingleInstance instance(path);
    EXPECT_TRUE(instance.listenOrForward({QStringLiteral("quillstead://auth")}, 200));
}

// Whatever a run that ended left at the path, the listener takes the path over with a socket only its
// user can open, and leaves nothing else beside it.
TEST(SingleInstance, ListensOwnerOnlyWhateverWasAtThePath)
{
    const struct
    {
        const char *name;
        void (*leave)(const QString &path);
    } cases[] = {
        {"nothing", [](const QString &) {}},
        {"a regular file",
         [](const QString &path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther
                                 | QFileDevice::WriteOther);
         }},
        {"a dead socket",
         [](const QString &path) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
             const sockaddr_un address = addressOf(path);
             ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
             ::close(fd);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const QString path = dir.filePath(QStringLiteral("q.sock"));
        c.leave(path);
        SingleInstance instance(path);
        ASSERT_TRUE(instance.listenOrForward({}, 200));

        struct stat info = {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_TRUE(S_ISSOCK(info.st_mode));
        EXPECT_EQ(info.st_mode & 07777, 0600u);
        // Beside it only the claim's lock file, the user's alone too.
        EXPECT_EQ(QDir(dir.path())
                      .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                  (QStringList{QStringLiteral("q.sock"), QStringLiteral("q.sock.lock")}));
        ASSERT_EQ(::lstat(QFile::encodeName(path + QStringLiteral(".lock")).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600u);

        QStringList received;
        QObject::connect(&instance, &SingleInstance::messageReceived, [&](const QString &m) { received << m; });
        RawClient later(path);
        later.send("quillstead://auth\n");
        EXPECT_TRUE(test::processEventsUntil([&] { return !received.isEmpty(); }));
    }
}

// How a later instance's bytes arrive must not change what the first one hears: only whole lines, each
// once, in order. The listener reads between the chunks.
TEST(SingleInstance, DeliversWholeLinesHoweverTheyArrive)
{
    const QByteArray oversized(40 * 1024, 'x');
    const struct
    {
        const char *name;
        QList<QByteArray> chunks;
        QStringList expected;
    } cases[] = {
        {"a line split across two writes", {"quillstead://auth?co", "de=1\n"}, {"quillstead://auth?code=1"}},
        {"a character split across two writes", {"x=\xc3", "\xa9\n"}, {QString::fromUtf8("x=\xc3\xa9")}},
        {"several lines in one write", {"a\nb\nc\n"}, {"a", "b", "c"}},
        {"an unfinished last line", {"a\nb"}, {"a"}},
        // Past 64 KiB without a line end the client is dropped; what it sends afterwards is not read.
        {"an oversized line", {"a\n", oversized, oversized, "\nb\n"}, {"a"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FirstInstance first;
        ASSERT_TRUE(first.listens());
        const QString &path = first.path;
        QStringList &received = first.received;

        RawClient later(path);
        for (const QByteArray &chunk : c.chunks) {
            later.send(chunk);
            test::processEventsUntil([] { return false; }, 20);
        }
        later.finish();
        ASSERT_TRUE(test::processEventsUntil([&] { return later.dropped(); }));
        EXPECT_EQ(received, c.expected);

        // The listener still serves the next instance.
        received.clear();
        RawClient next(path);
        next.send("next\n");
        EXPECT_TRUE(test::processEventsUntil([&] { return received == QStringList{QStringLiteral("next")}; }));
    }
}

// Without a runtime folder of the user's own the socket goes into a folder of our own in the temporary
// folder, which every user can write to; a folder there that is not the user's is never used.
TEST(SingleInstance, TheSocketFolderIsOneOnlyTheUserCanWrite)
{
    const uint me = ::geteuid();
    const uint someoneElse = me + 1;
    const auto mode = [](const QString &path) {
        struct stat info = {};
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0u;
    };
    const struct
    {
        const char *name;
        // Makes the runtime folder (or leaves it out) and what the temporary folder holds.
        QString (*prepare)(const QString &runtime, const QString &shared, uint user);
        uint user;
        bool runtimeUsed;
        bool ownFolderUsed;
    } cases[] = {
        {"a private runtime folder",
         [](const QString &runtime, const QString &, uint) {
             QDir().mkdir(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
             return runtime;
         },
         me, true, false},
        {"no runtime folder", [](const QString &, const QString &, uint) { return QString(); }, me, false, true},
        {"a runtime folder others can write to",
         [](const QString &runtime, const QString &, uint) {
             QDir().mkdir(runtime);
             ::chmod(QFile::encodeName(runtime).constData(), 0777);
             return runtime;
         },
         me, false, true},
        {"our folder in the temporary folder left too wide",
         [](const QString &, const QString &shared, uint user) {
             const QString own = QDir(shared).filePath(QStringLiteral("quillstead-%1").arg(user));
             QDir().mkdir(own);
             ::chmod(QFile::encodeName(own).constData(), 0755);
             return QString();
         },
         me, false, true},
        // Made by this process, so not the user's that is named.
        {"another user's folder in its place",
         [](const QString &, const QString &shared, uint user) {
             QDir().mkdir(QDir(shared).filePath(QStringLiteral("quillstead-%1").arg(user)));
             return QString();
         },
         someoneElse, false, false},
        {"a link in its place",
         [](const QString &runtime, const QString &shared, uint user) {
             QDir().mkdir(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
             QFile::link(runtime, QDir(shared).filePath(QStringLiteral("quillstead-%1").arg(user)));
             return QString();
         },
         me, false, false},
        {"a file in its place",
         [](const QString &, const QString &shared, uint user) {
             QFile file(QDir(shared).filePath(QStringLiteral("quillstead-%1").arg(user)));
             file.open(QIODevice::WriteOnly);
             return QString();
         },
         me, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const QString shared = dir.filePath(QStringLiteral("tmp"));
        ASSERT_TRUE(QDir().mkdir(shared));
        ::chmod(QFile::encodeName(shared).constData(), 01777);
        const QString runtime = c.prepare(dir.filePath(QStringLiteral("runtime")), shared, c.user);
        const QString own = QDir(shared).filePath(QStringLiteral("quillstead-%1").arg(c.user));

        const QString folder = SingleInstance::socketFolder(runtime, shared, c.user);
        if (c.runtimeUsed)
            EXPECT_EQ(folder, runtime);
        else if (c.ownFolderUsed)
            EXPECT_EQ(folder, own);
        else
            EXPECT_EQ(folder, QString());
        if (c.ownFolderUsed)
            EXPECT_EQ(mode(own), 0700u);
        // Never the shared folder itself.
        EXPECT_NE(folder, shared);
    }
}

// A socket in the instance's place whose listener is another user (here: a listener this test names
// as someone else) is handed nothing, not the link with its sign-in code either.
TEST(SingleInstance, ALaterStartHandsNothingToAnotherUsersListener)
{
    test::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("q.sock"));
    // The claim is held, as by a running instance, and the socket at the path answers.
    const int lock
        = ::open(QFile::encodeName(path + QStringLiteral(".lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const sockaddr_un address = addressOf(path);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);

    SingleInstance later(path);
    later.setListenerUserForTesting(::geteuid() + 1);
    EXPECT_FALSE(later.listenOrForward({QStringLiteral("quillstead://auth?code=secret&state=s")}, 100));

    QByteArray heard;
    for (int peer; (peer = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0;) {
        char chunk[256];
        for (ssize_t n; (n = ::recv(peer, chunk, sizeof chunk, MSG_DONTWAIT)) > 0;)
            heard.append(chunk, n);
        ::close(peer);
    }
    EXPECT_EQ(heard, QByteArray());
    ::close(listener);
    ::close(lock);
}

// Two starts that both look for a running instance before either listens: the one that claimed first
// is the program, the other hands over to it (or ends), and never becomes a second program.
TEST(SingleInstance, AStartWhileAnotherIsBecomingTheProgramDoesNotBecomeOneToo)
{
    test::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("q.sock"));
    SingleInstance first(path);
    SingleInstance second(path);
    bool secondIsTheProgram = true;
    first.setBeforeListenForTesting([&] { secondIsTheProgram = second.listenOrForward({}, 100); });
    EXPECT_TRUE(first.listenOrForward({}));
    EXPECT_FALSE(secondIsTheProgram);

    // The one program still takes what later starts hand over.
    QStringList received;
    QObject::connect(&first, &SingleInstance::messageReceived, [&](const QString &m) { received << m; });
    bool thirdIsTheProgram = true;
    std::thread third([&] { thirdIsTheProgram = SingleInstance(path).listenOrForward({QStringLiteral("third")}); });
    ASSERT_TRUE(test::processEventsUntil([&] { return !received.isEmpty(); }));
    third.join();
    EXPECT_FALSE(thirdIsTheProgram);
    EXPECT_EQ(received, QStringList{QStringLiteral("third")});
}

// Six starts at the same moment, each in a thread of its own as in a process of its own.
TEST(SingleInstance, StartsAtTheSameMomentBecomeExactlyOneProgram)
{
    test::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("q.sock"));
    constexpr int starts = 6;
    std::latch together(starts);
    std::atomic<int> programs = 0;
    std::atomic<int> handedOver = 0;
    std::atomic<bool> quit = false;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < starts; ++i) {
        threads.emplace_back(QThread::create([&, i] {
            SingleInstance instance(path);
            together.arrive_and_wait();
            if (!instance.listenOrForward({QStringLiteral("start-%1").arg(i)}, 30000)) {
                ++handedOver;
                return;
            }
            ++programs;
            // The program holds its claim for as long as it runs.
            while (!quit)
                QThread::msleep(5);
        }));
        threads.back()->start();
    }
    ASSERT_TRUE(test::processEventsUntil([&] { return programs + handedOver == starts; }));
    quit = true;
    for (const auto &thread : threads)
        thread->wait();
    EXPECT_EQ(programs, 1);
    EXPECT_EQ(handedOver, starts - 1);
}

TEST(UrlSchemeHandler, ExecLines)
{
    EXPECT_EQ(UrlSchemeHandler::executableOfExecLine(QStringLiteral("\"/opt/Quill stead/quillstead\" %u")),
              QStringLiteral("/opt/Quill stead/quillstead"));
    EXPECT_EQ(UrlSchemeHandler::executableOfExecLine(QStringLiteral("sh -c x")), QStandardPaths::findExecutable("sh"));
    EXPECT_EQ(UrlSchemeHandler::executableOfExecLine(QString()), QString());
}

} // namespace
