/*
 * Checks the keychain when its probe finds no Secret Service, where items stay in memory, and when
 * the probe says there is one, where calls must answer from any thread. The probe is a callback
 * given to the constructor, so each test picks the case itself.
 */
#include "platform/Keychain/SecretServiceKeychain.h"
#include "core/Services/Keychain/KeychainStore.h"
#include "tests/support/TempFixtures.h"

#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <thread>

using namespace quillstead;

namespace {

TEST(SecretServiceKeychain, WithoutASecretServiceItemsLiveInMemoryForTheRun)
{
    int probes = 0;
    // Counting the probes shows that the answer is kept: the saves, reads and deletions below must
    // ask only once.
    SecretServiceKeychain keychain([&] {
        ++probes;
        return false;
    });
    KeychainBackend::setItems(&keychain);
    test::TempDir dir;
    {
        // This store is destroyed before the next one opens, so what the second reads has to come
        // from the keychain and not from the first store's own state.
        KeychainStore store(QStringLiteral("c"), dir.filePath(QStringLiteral("tokens.json")));
        store.save(QStringLiteral("tok"), QStringLiteral("refresh_token"));
        store.save(QStringLiteral("id"), QStringLiteral("id_token"));
    }
    KeychainStore relaunched(QStringLiteral("c"), dir.filePath(QStringLiteral("tokens.json")));
    EXPECT_EQ(relaunched.read(QStringLiteral("refresh_token")), QStringLiteral("tok"));
    relaunched.deleteAll();
    EXPECT_EQ(relaunched.readState(QStringLiteral("id_token")), KeychainStore::ReadState::notFound());
    EXPECT_TRUE(keychain.keepsItemsInMemory());
    EXPECT_FALSE(keychain.persists()) << "a later run cannot read what this run wrote";
    EXPECT_EQ(probes, 1);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()) << "nothing is written to disk";
    // The backend was pointed at a local object, so it is reset before that object goes.
    KeychainBackend::setItems(nullptr);
}

TEST(SecretServiceKeychain, HasNoDataProtectionKeychain)
{
    SecretServiceKeychain keychain([] { return false; });
    EXPECT_FALSE(keychain.dataProtectionAvailable());
    EXPECT_EQ(keychain.readOutcome(QStringLiteral("s"), QStringLiteral("a"), true).kind, ReadOutcome::Kind::error);
    // Zero would mean success, so any other status counts as a refusal.
    EXPECT_NE(keychain.write(QStringLiteral("s"), QStringLiteral("a"), "x", true), 0);
}

// The QtKeychain road from the GUI thread and from a worker: whatever the session offers (no
// Secret Service in tests), every call answers instead of hanging, and a missing item is never
// reported as found.
TEST(SecretServiceKeychain, JobsAnswerFromAnyThread)
{
    SecretServiceKeychain keychain([] { return true; });
    // A random service name keeps the test from meeting an item that a real keyring already holds.
    const QString service = QStringLiteral("com.quillstead.test.%1").arg(QRandomGenerator::global()->generate());
    const ReadOutcome onGui = keychain.readOutcome(service, QStringLiteral("absent"), false);
    EXPECT_NE(onGui.kind, ReadOutcome::Kind::found);
    ReadOutcome onWorker;
    // join() blocks this thread, so the worker's call has to finish without the main event loop
    // turning. It also makes onWorker ready to read.
    std::thread([&] { onWorker = keychain.readOutcome(service, QStringLiteral("absent"), false); }).join();
    EXPECT_EQ(onWorker.kind, onGui.kind);
    EXPECT_FALSE(keychain.keepsItemsInMemory());
    EXPECT_TRUE(keychain.persists());
    keychain.remove(service, std::nullopt, false);
}

} // namespace
