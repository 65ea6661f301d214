// The keychain of this build against a Secret Service on a private bus that fails the ways a desktop
// keyring does: what the token store reads, and that the thread that asked never waits.

#include "core/Services/Async/Async.h"
#include "core/Services/Keychain/KeychainStore.h"
#include "platform/Keychain/SecretServiceKeychain.h"
#include "tests/platform/Keychain/FakeSecretService.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TempFixtures.h"

#include <QTimer>
#include <gtest/gtest.h>

using namespace quillstead;
using test::FakeSecretService;

namespace {

class SecretServiceOnPrivateBus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QUILLSTEAD_PRIVATE_BUS"))
            GTEST_SKIP() << "needs a private session bus (dbus-run-session)";
        KeychainBackend::setItems(&keychain);
    }
    void TearDown() override
    {
        // Nothing of the store may still be out when the keychain goes.
        test::processEventsUntil([] { return detachedTasksRunning() == 0; });
        KeychainBackend::setItems(nullptr);
    }
    static bool settles(const std::function<bool()> &done) { return test::processEventsUntil(done, 30000); }

    test::ScopedManualClock clock;
    test::TempDir dir;
    SecretServiceKeychain keychain{[] { return true; }};
};

TEST_F(SecretServiceOnPrivateBus, EachWayTheKeyringFailsReadsAsItselfAndTheSignInStaysForTheRun)
{
    struct Row
    {
        const char *name;
        FakeSecretService::Mode mode;
        KeychainCondition condition;
    };
    const std::vector<Row> rows = {
        {"healthy", FakeSecretService::Mode::healthy, KeychainCondition::kept},
        {"locked, its prompt unanswered", FakeSecretService::Mode::locked, KeychainCondition::locked},
        {"no login collection", FakeSecretService::Mode::noLoginCollection, KeychainCondition::noKeyring},
        {"refusing", FakeSecretService::Mode::refusing, KeychainCondition::refusing},
    };
    int run = 0;
    for (const Row &row : rows) {
        FakeSecretService fake(QStringLiteral("secrets-%1").arg(++run), row.mode);
        ASSERT_TRUE(fake.serve()) << row.name;
        {
            KeychainStore store(QStringLiteral("client-%1").arg(run), dir.filePath(QStringLiteral("tokens.json")));
            store.startLoading();
            ASSERT_TRUE(settles([&] { return store.isLoaded(); })) << row.name;
            store.save(QStringLiteral("id-1"), QStringLiteral("id_token"));
            EXPECT_TRUE(settles([&] { return detachedTasksRunning() == 0; })) << row.name;
            EXPECT_EQ(store.condition(), row.condition) << row.name << ": " << qPrintable(rawValue(store.condition()));
            EXPECT_EQ(store.read(QStringLiteral("id_token")), QStringLiteral("id-1")) << row.name;
            const bool kept = fake.secretsByAccount().value(QStringLiteral("id_token")) == QByteArray("id-1");
            EXPECT_EQ(kept, row.condition == KeychainCondition::kept) << row.name;
        }
        fake.releaseHeld();
    }
}

// A keyring that never answers: the thread that asked goes on turning its event loop, and once the time
// limit passes the keyring reads as silent while the sign-in stays in memory.
TEST_F(SecretServiceOnPrivateBus, AKeyringThatNeverAnswersNeverHoldsTheWindow)
{
    FakeSecretService fake(QStringLiteral("secrets-silent"), FakeSecretService::Mode::silent);
    ASSERT_TRUE(fake.serve());
    // Each job gives up soon, so the keychain's thread is free again once the test has seen what it needs.
    SecretServiceKeychain quick([] { return true; }, std::chrono::milliseconds(50));
    KeychainBackend::setItems(&quick);
    KeychainStore store(QStringLiteral("client-silent"), dir.filePath(QStringLiteral("tokens.json")));
    store.startLoading();
    ASSERT_TRUE(settles([&] { return fake.heldCalls() > 0; }));

    bool timerFired = false;
    QTimer::singleShot(0, [&] { timerFired = true; });
    store.save(QStringLiteral("id-1"), QStringLiteral("id_token"));
    EXPECT_TRUE(settles([&] { return timerFired; }));
    EXPECT_EQ(store.read(QStringLiteral("id_token")), QStringLiteral("id-1"));

    clock.clock.advance(KeychainStore::timeLimit);
    EXPECT_TRUE(settles([&] { return store.isLoaded() && store.condition() == KeychainCondition::silent; }))
        << qPrintable(rawValue(store.condition()));
    EXPECT_EQ(store.read(QStringLiteral("id_token")), QStringLiteral("id-1"));
    fake.releaseHeld();
    EXPECT_TRUE(settles([] { return detachedTasksRunning() == 0; }));
    KeychainBackend::setItems(&keychain);
}

} // namespace
