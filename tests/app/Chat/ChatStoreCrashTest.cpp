#include "app/Chat/ChatStore.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Config/AppPaths.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Config/SharedInstance.h"
#include "tests/support/ChatKeyFixtures.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

using namespace quillstead;

namespace {

// The child is this test binary run again with the writer test selected and these set.
constexpr char childRootVariable[] = "QUILLSTEAD_CRASH_CHILD_ROOT";
constexpr char childKeyVariable[] = "QUILLSTEAD_CRASH_CHILD_KEY";
constexpr char childRoundVariable[] = "QUILLSTEAD_CRASH_CHILD_ROUND";
const QString hotId = QStringLiteral("hot");

ChatMessage numbered(const QString &id, int n)
{
    ChatMessage m(id, QStringLiteral("s1"), MessageRole::assistant, QStringLiteral("body %1 ").arg(n).repeated(20),
                  MessageStatus::sent, QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + n, Qt::UTC));
    if (n % 3 == 0) {
        m.kind = MessageKind::draft;
        m.payload = QStringLiteral(R"({"n":%1})").arg(n).toUtf8();
    }
    return m;
}

int bodyNumber(const ChatMessage &m)
{
    return m.body.section(QLatin1Char(' '), 1, 1).toInt();
}

// Saves new messages and rewrites one message over and over, reporting each save once it returned.
// Numbers grow across rounds, so the rewritten message never goes back to an older body.
TEST(ChatStoreCrashChild, SaveUntilKilled)
{
    const QString root = QString::fromLocal8Bit(qgetenv(childRootVariable));
    if (root.isEmpty())
        GTEST_SKIP() << "runs only as the child of the kill test";
    // Nothing temporary of its own: a killed process removes nothing.
    Defaults defaults(QDir(root).filePath(QStringLiteral("child.conf")));
    const SharedInstance<Defaults>::ScopedOverride sharedDefaults(&defaults);
    AppPaths::setRootForTesting(root);
    InMemoryKeychainItems keychain;
    keychain.setPersists(true);
    keychain.put(ChatCrypto::keychainService, ChatCrypto::keyNamePrefix + AccountScope::pathSegment(),
                 QByteArray::fromHex(qgetenv(childKeyVariable)), false);
    KeychainBackend::setItems(&keychain);
    const int round = qEnvironmentVariableIntValue(childRoundVariable);
    ChatStore store;
    std::printf("ready\n");
    std::fflush(stdout);
    for (int n = round * 10'000'000;; ++n) {
        const QString id = (n % 2) ? hotId : QStringLiteral("r%1-%2").arg(round).arg(n);
        store.saveMessageUnmeasured(numbered(id, n));
        std::printf("saved %s %d\n", qPrintable(id), n);
        std::fflush(stdout);
    }
}

TEST(ChatStoreCrash, AKillDuringSavesLosesAtMostThatSaveAndCorruptsNothing)
{
    test::ScopedChatEnvironment env;
    QByteArray key(32, '\0');
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(key.data()), 8);
    env.putKey(key);
    ChatStore store;

    QHash<QString, int> reported; // id -> number of its last finished save
    QRandomGenerator random(QRandomGenerator::global()->generate());
    for (int round = 0; round < 25; ++round) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(childRootVariable), env.paths.dir.path());
        environment.insert(QString::fromLatin1(childKeyVariable), QString::fromLatin1(key.toHex()));
        environment.insert(QString::fromLatin1(childRoundVariable), QString::number(round));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ChatStoreCrashChild.SaveUntilKilled")});
        ASSERT_TRUE(child.waitForStarted(10000));
        QByteArray output;
        // Kill only once a save has finished, so every round kills a child that is saving, however
        // slow its start (an instrumented build starts slowly).
        while (!output.contains("saved ")) {
            ASSERT_TRUE(child.waitForReadyRead(20000)) << "the child never finished a save";
            output += child.readAllStandardOutput();
        }
        QThread::usleep(random.bounded(2'000, 60'000));
        child.kill(); // SIGKILL: no handler, no flush, no cleanup
        ASSERT_TRUE(child.waitForFinished(10000));
        output += child.readAllStandardOutput();

        for (const QByteArray &line : output.split('\n')) {
            if (!line.startsWith("saved "))
                continue;
            const QList<QByteArray> parts = line.split(' ');
            reported.insert(QString::fromLatin1(parts.value(1)), parts.value(2).toInt());
        }
        // The save in flight at the kill is the hot message's next one at most, or this round's first.
        const int lastHotStarted = std::max(reported.value(hotId, -1) + 2, round * 10'000'000 + 1);

        const QList<ChatMessage> listed = store.listMessages(QStringLiteral("s1"));
        QHash<QString, ChatMessage> byId;
        for (const ChatMessage &m : listed) {
            EXPECT_FALSE(byId.contains(m.id)) << "listed twice: " << qPrintable(m.id);
            byId.insert(m.id, m);
        }
        for (auto it = reported.constBegin(); it != reported.constEnd(); ++it) {
            ASSERT_TRUE(byId.contains(it.key())) << "round " << round << ": lost " << qPrintable(it.key());
            const ChatMessage &m = byId.value(it.key());
            if (it.key() == hotId) {
                EXPECT_GE(bodyNumber(m), it.value()) << "round " << round;
                EXPECT_LE(bodyNumber(m), lastHotStarted) << "round " << round;
            } else {
                EXPECT_EQ(m, numbered(it.key(), it.value())) << "round " << round;
            }
        }
        // Every "<id>.json" opens. A save finished but killed before its report stays unreported: at most
        // one per round so far, since each round's kill interrupts one save.
        int jsonFiles = 0;
        QDirIterator files(store.root() + QStringLiteral("/messages/s1"), QDir::Files | QDir::Hidden);
        while (files.hasNext())
            jsonFiles += files.next().endsWith(QStringLiteral(".json")) ? 1 : 0;
        EXPECT_EQ(jsonFiles, listed.size()) << "round " << round << ": a stored file did not open";
        EXPECT_LE(listed.size(), reported.size() + round + 1) << "round " << round;
    }
}

} // namespace
