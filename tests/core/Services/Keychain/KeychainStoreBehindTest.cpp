// The token store once the application has handed its keychain work to the store's own thread:
// nothing that calls it waits on the keychain, and a keyring that cannot keep the tokens reads as what
// it is while the run goes on with them in memory.

#include "core/Chat/Store/ChatCrypto.h"
#include "core/Services/Account/AuthCore.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Keychain/KeychainStore.h"
#include "tests/support/HeldKeychainItems.h"
#include "tests/support/SignInFixtures.h"

#include <QTimer>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

using test::HeldKeychainItems;

const QString scoped = QStringLiteral("com.quillstead.tokens.client-1");

QCoro::Task<void> noteWhenLoaded(KeychainStore &store, bool &ended)
{
    co_await store.loaded();
    ended = true;
}

class KeychainStoreBehindTest : public ::testing::Test
{
protected:
    KeychainStoreBehindTest() { env.keychain.setPersists(true); }
    // The store's watchers use the test's clock: none may outlive it.
    ~KeychainStoreBehindTest() override
    {
        test::processEventsUntil([] { return detachedTasksRunning() == 0; });
    }

    bool settles(const std::function<bool()> &done) { return test::processEventsUntil(done); }
    KeychainStore &store() { return *env.store; }

    test::SignInEnvironment env;
};

TEST_F(KeychainStoreBehindTest, TheLoadReadsTheStoredTokensAndTheSignInIsRestoredFromThem)
{
    env.keychain.put(scoped, QStringLiteral("refresh_token"), "refresh-1", false);
    env.keychain.put(scoped, QStringLiteral("expires_at"), "1", false);
    store().startLoading();
    AuthCore service(AuthConfiguration{QStringLiteral("idp.invalid"), QStringLiteral("client-1"),
                                       QStringLiteral("quillstead://auth"), QString()});
    ASSERT_TRUE(settles([&] { return service.isRestored(); }));
    EXPECT_TRUE(service.isSignedIn());
    EXPECT_EQ(store().condition(), KeychainCondition::kept);
    const int reads = env.keychain.readCount();
    EXPECT_EQ(store().read(QStringLiteral("refresh_token")), QStringLiteral("refresh-1"));
    EXPECT_EQ(store().readState(QStringLiteral("id_token")), KeychainStore::ReadState::notFound());
    EXPECT_EQ(env.keychain.readCount(), reads) << "after the load every read is answered from memory";
}

// A keychain that holds every call (a prompt nobody answers, a service that never replies): the
// thread that asked goes on, its event loop turns, and after the time limit the keychain reads silent.
TEST_F(KeychainStoreBehindTest, AKeychainThatDoesNotAnswerNeverHoldsTheCaller)
{
    HeldKeychainItems held(env.keychain);
    KeychainBackend::setItems(&held);
    held.hold();
    store().startLoading();
    ASSERT_TRUE(settles([&] { return held.waiting() == 1; }));

    bool timerFired = false;
    QTimer::singleShot(0, [&] { timerFired = true; });
    store().save(QStringLiteral("access-1"), QStringLiteral("access_token"));
    EXPECT_EQ(store().read(QStringLiteral("access_token")), QStringLiteral("access-1"));
    EXPECT_EQ(store().readState(QStringLiteral("refresh_token")), KeychainStore::ReadState::unavailable())
        << "while the load is out nothing is known of the other tokens";
    EXPECT_TRUE(settles([&] { return timerFired; })) << "the caller's event loop turns while the keychain holds";
    EXPECT_FALSE(store().isLoaded());

    env.clock.clock.advance(KeychainStore::timeLimit);
    ASSERT_TRUE(settles([&] { return store().isLoaded(); }));
    EXPECT_EQ(store().condition(), KeychainCondition::silent);
    EXPECT_EQ(store().read(QStringLiteral("access_token")), QStringLiteral("access-1"));

    // A late answer still says what the keychain did.
    held.release();
    EXPECT_TRUE(settles([&] { return store().condition() == KeychainCondition::kept; }));
    store().drain();
    EXPECT_EQ(env.keychain.peek(scoped, QStringLiteral("access_token"), false), QByteArray("access-1"));
    KeychainBackend::setItems(&env.keychain);
}

// The program ending: the store stops and goes before its load's answer came back through the event
// loop. Whoever waits for the load (the sign-in service's launch) is let go, not left waiting for ever.
TEST_F(KeychainStoreBehindTest, AStoreThatGoesWhileItsLoadIsOutLetsItsWaitersGo)
{
    HeldKeychainItems held(env.keychain);
    KeychainBackend::setItems(&held);
    held.hold();
    store().startLoading();
    ASSERT_TRUE(settles([&] { return held.waiting() == 1; }));
    bool ended = false;
    detach(noteWhenLoaded(store(), ended), "test.loaded");
    held.release();
    store().stop();
    env.relaunchStore();
    KeychainBackend::setItems(&env.keychain);
    EXPECT_TRUE(settles([&] { return ended; }));
}

TEST_F(KeychainStoreBehindTest, EachWayAKeyringFailsReadsAsItselfAndTheTokensStayForTheRun)
{
    struct Row
    {
        const char *name;
        qint32 status;
        KeychainCondition condition;
    };
    const std::vector<Row> rows = {
        {"locked", KeychainStatus::locked, KeychainCondition::locked},
        {"no login collection", KeychainStatus::noKeyring, KeychainCondition::noKeyring},
        {"refusing", -25293, KeychainCondition::refusing},
        {"not answering", KeychainStatus::notAnswering, KeychainCondition::silent},
    };
    for (const Row &row : rows) {
        env.relaunchStore();
        env.keychain.setWriteFailure(false, 0);
        store().startLoading();
        ASSERT_TRUE(settles([&] { return store().isLoaded(); })) << row.name;
        env.keychain.setWriteFailure(false, row.status);
        store().save(QStringLiteral("id-1"), QStringLiteral("id_token"));
        store().drain();
        EXPECT_TRUE(settles([&] { return store().condition() == row.condition; }))
            << row.name << ": " << qPrintable(rawValue(store().condition()));
        EXPECT_EQ(store().read(QStringLiteral("id_token")), QStringLiteral("id-1")) << row.name;
        EXPECT_FALSE(env.keychain.peek(scoped, QStringLiteral("id_token"), false)) << row.name;
    }
}

TEST_F(KeychainStoreBehindTest, OnceTheKeyringIsUnlockedTheRunsTokensAreRememberedAgain)
{
    store().startLoading();
    ASSERT_TRUE(settles([&] { return store().isLoaded(); }));
    env.keychain.setWriteFailure(false, KeychainStatus::locked);
    store().save(QStringLiteral("id-1"), QStringLiteral("id_token"));
    store().save(QStringLiteral("refresh-1"), QStringLiteral("refresh_token"));
    store().drain();
    ASSERT_TRUE(settles([&] { return store().condition() == KeychainCondition::locked; }));

    env.keychain.setWriteFailure(false, 0);
    store().rememberAgain();
    store().drain();
    EXPECT_TRUE(settles([&] { return store().condition() == KeychainCondition::kept; }));
    EXPECT_EQ(env.keychain.accounts(scoped, false),
              (QStringList{QStringLiteral("id_token"), QStringLiteral("refresh_token")}));
}

// Locked at login with a sign-in kept in it: the run starts without the tokens, a try while it is still
// locked changes nothing, and the try after the unlock reads them. What this run changed meanwhile (a
// sign-in again while locked) is newer than the keyring's copy and goes to it.
TEST_F(KeychainStoreBehindTest, AKeyringLockedAtTheStartIsReadAgainOnceUnlocked)
{
    env.keychain.put(scoped, QStringLiteral("refresh_token"), "refresh-stored", false);
    env.keychain.put(scoped, QStringLiteral("access_token"), "access-stored", false);
    env.keychain.setReadFailure(false, KeychainStatus::locked);
    env.keychain.setWriteFailure(false, KeychainStatus::locked);
    store().startLoading();
    ASSERT_TRUE(settles([&] { return store().isLoaded() && store().isSettled(); }));
    EXPECT_EQ(store().condition(), KeychainCondition::locked);
    EXPECT_TRUE(store().signInUnread());
    EXPECT_EQ(store().readState(QStringLiteral("refresh_token")), KeychainStore::ReadState::unavailable());
    int readAgain = 0;
    QObject::connect(&store(), &KeychainStore::tokensReadAgain, [&] { ++readAgain; });
    int settled = 0;
    QObject::connect(&store(), &KeychainStore::settled, [&] { ++settled; });

    store().rememberAgain();
    ASSERT_TRUE(settles([&] { return settled == 1; })) << "a try with nothing to write still asks the keyring";
    EXPECT_EQ(readAgain, 0);
    EXPECT_TRUE(store().signInUnread());

    store().save(QStringLiteral("access-new"), QStringLiteral("access_token"));
    ASSERT_TRUE(settles([&] { return settled == 2; }));
    EXPECT_FALSE(store().signInUnread()) << "this run holds a sign-in of its own now";
    env.keychain.setReadFailure(false, 0);
    env.keychain.setWriteFailure(false, 0);
    store().rememberAgain();
    ASSERT_TRUE(settles([&] { return settled == 3; })) << settled << " settled, " << readAgain << " read again";
    EXPECT_EQ(readAgain, 1);
    EXPECT_EQ(store().condition(), KeychainCondition::kept);
    EXPECT_EQ(store().read(QStringLiteral("refresh_token")), QStringLiteral("refresh-stored"));
    EXPECT_EQ(store().read(QStringLiteral("access_token")), QStringLiteral("access-new"));
    EXPECT_EQ(store().readState(QStringLiteral("id_token")), KeychainStore::ReadState::notFound())
        << "the keyring answered: what it does not hold is not there";
    store().drain();
    EXPECT_EQ(env.keychain.peek(scoped, QStringLiteral("access_token"), false), QByteArray("access-new"));
}

// A load that ran out of time and answered later: what it found is taken in then, not dropped.
TEST_F(KeychainStoreBehindTest, ALoadThatAnswersAfterTheTimeLimitBringsTheStoredSignInIn)
{
    env.keychain.put(scoped, QStringLiteral("refresh_token"), "refresh-1", false);
    HeldKeychainItems held(env.keychain);
    KeychainBackend::setItems(&held);
    held.hold();
    store().startLoading();
    ASSERT_TRUE(settles([&] { return held.waiting() == 1; }));
    env.clock.clock.advance(KeychainStore::timeLimit);
    ASSERT_TRUE(settles([&] { return store().isLoaded(); }));
    EXPECT_TRUE(store().signInUnread());
    int readAgain = 0;
    QObject::connect(&store(), &KeychainStore::tokensReadAgain, [&] { ++readAgain; });

    held.release();
    ASSERT_TRUE(settles([&] { return readAgain == 1; }));
    EXPECT_EQ(store().read(QStringLiteral("refresh_token")), QStringLiteral("refresh-1"));
    EXPECT_FALSE(store().signInUnread());
    store().drain();
    KeychainBackend::setItems(&env.keychain);
}

// The chat key is read on the thread that seals, which must not wait: a keyring that failed the tokens,
// or whose answer for them is still out, is not asked for it.
TEST_F(KeychainStoreBehindTest, TheChatKeyIsNotAskedOfAKeyringThatFailedOrHasNotAnswered)
{
    ChatCrypto::clearCachedKeys();
    store().startLoading();
    ASSERT_TRUE(settles([&] { return store().isLoaded() && store().isSettled(); }));
    env.keychain.setWriteFailure(false, KeychainStatus::locked);
    // Held, so the write is still out when the key is asked for: a keyring that answers at once may
    // settle before save() returns.
    HeldKeychainItems held(env.keychain);
    KeychainBackend::setItems(&held);
    held.hold();
    store().save(QStringLiteral("id-1"), QStringLiteral("id_token"));
    ASSERT_TRUE(settles([&] { return held.waiting() == 1; }));
    EXPECT_FALSE(store().isSettled());
    const auto kindOf = [] {
        try {
            ChatCrypto::masterKey();
        } catch (const ChatCrypto::CryptoError &error) {
            return std::optional(error.kind());
        }
        return std::optional<ChatCrypto::CryptoError::Kind>();
    };
    const int reads = env.keychain.readCount();
    EXPECT_EQ(kindOf(), ChatCrypto::CryptoError::Kind::unavailable) << "while the tokens' write is out";
    held.release();
    ASSERT_TRUE(settles([&] { return store().isSettled(); }));
    store().drain();
    KeychainBackend::setItems(&env.keychain);
    EXPECT_EQ(store().condition(), KeychainCondition::locked);
    EXPECT_EQ(kindOf(), ChatCrypto::CryptoError::Kind::unavailable) << "once the keyring is known to be locked";
    EXPECT_EQ(env.keychain.readCount(), reads);
    ChatCrypto::clearCachedKeys();
}

} // namespace
