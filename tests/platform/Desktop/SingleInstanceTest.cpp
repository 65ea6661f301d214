#include "platform/Desktop/SingleInstance.h"
#include "platform/Desktop/UrlSchemeHandler.h"
#include "tests/support/TempFixtures.h"

#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

TEST(SingleInstance, ALaterInstanceHandsItsMessagesToTheFirst)
{
    test::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("q.sock"));
    SingleInstance first(path);
    ASSERT_TRUE(first.listenOrForward({}));
    QStringList received;
    QObject::connect(&first, &SingleInstance::messageReceived, [&](const QString &m) { received << m; });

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
    EXPECT_EQ(received, (QStringList{QStringLiteral("quillstead://auth?code=1&state=s"),
                                     QString::fromUtf8("quillstead://auth?x=é")}));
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

TEST(UrlSchemeHandler, ExecLines)
{
    EXPECT_EQ(UrlSchemeHandler::executableOfExecLine(QStringLiteral("\"/opt/Quill stead/quillstead\" %u")),
              QStringLiteral("/opt/Quill stead/quillstead"));
    EXPECT_EQ(UrlSchemeHandler::executableOfExecLine(QStringLiteral("sh -c x")), QStandardPaths::findExecutable("sh"));
    EXPECT_EQ(UrlSchemeHandler::executableOfExecLine(QString()), QString());
}

} // namespace
