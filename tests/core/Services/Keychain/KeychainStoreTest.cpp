/*
 * Drives a token store that answers from memory first and falls back to a keychain, and checks a
 * generation counter that moves on saves, deletes and imports but not on plain loads. The tests
 * seed or break the keychain behind the store's back, then compare what the store returns with
 * what the keychain holds. A second theme is migration from two older places, a clear-text JSON
 * file and an unscoped keychain service: the first read sets it off, so old data has to be in
 * place before that read. The audience of the id token decides whether old data belongs to this
 * client. The remaining tests cover the audience rules and saves from several threads.
 */
#include "core/Services/Keychain/KeychainStore.h"
#include "tests/support/SignInFixtures.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace quillstead;
using test::makeJwt;

namespace {

const QString clientId = QStringLiteral("client-1");
// The scoped service is the legacy name plus a dot and the client id, so both slots can sit in one
// keychain without sharing items.
const QString scoped = QStringLiteral("com.quillstead.tokens.client-1");
const QString legacy = QStringLiteral("com.quillstead.tokens");

// The audience is a QJsonValue rather than a string so that tests can also build tokens with
// arrays or numbers in that claim.
QString tokenFor(const QJsonValue &audience)
{
    return makeJwt({{QStringLiteral("sub"), QStringLiteral("u1")}, {QStringLiteral("aud"), audience}});
}

class KeychainStoreTest : public ::testing::Test
{
protected:
    // A failed ASSERT leaves this helper but not the calling test. The QFile closes when it goes
    // out of scope, so the contents are on disk before the test goes on to read through the store.
    void writeLegacyFile(const QByteArray &contents)
    {
        QFile file(env.store->legacyFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    bool legacyFileExists() const { return QFile::exists(env.store->legacyFilePath()); }
    KeychainStore &store() { return *env.store; }

    // GoogleTest builds a new fixture object per test, so cached values, the generation and the
    // migration state start afresh each time.
    test::SignInEnvironment env{clientId};
};

TEST_F(KeychainStoreTest, SavedValueIsReadFromMemoryAndAdvancesTheGeneration)
{
    EXPECT_EQ(store().service(), scoped);
    // The counter is compared with an earlier sample, so the tests do not depend on its starting
    // value.
    const quint64 before = store().generation();
    store().save(QStringLiteral("tok"), QStringLiteral("access_token"));
    EXPECT_EQ(store().generation(), before + 1);
    EXPECT_EQ(env.keychain.peek(scoped, QStringLiteral("access_token"), false), QByteArray("tok"));
    // Sampled after the peek above, so whatever that lookup may add to the count cannot disturb
    // the comparison.
    const int reads = env.keychain.readCount();
    EXPECT_EQ(store().read(QStringLiteral("access_token")), QStringLiteral("tok"));
    EXPECT_EQ(env.keychain.readCount(), reads);
}

TEST_F(KeychainStoreTest, LoadingFromTheKeychainIsCachedButIsNoChange)
{
    // Put straight into the keychain, so the store has no copy in memory and its first read has to
    // go there.
    env.keychain.put(scoped, QStringLiteral("id_token"), "abc", false);
    const quint64 before = store().generation();
    EXPECT_EQ(store().readState(QStringLiteral("id_token")), KeychainStore::ReadState::found(QStringLiteral("abc")));
    const int reads = env.keychain.readCount();
    EXPECT_EQ(store().read(QStringLiteral("id_token")), QStringLiteral("abc"));
    EXPECT_EQ(env.keychain.readCount(), reads);
    // A load brings in a value that was already stored, so the generation stays where it was; it
    // signals changes, not cache fills.
    EXPECT_EQ(store().generation(), before);
}

TEST_F(KeychainStoreTest, MissesAndFailuresAreNotCached)
{
    EXPECT_EQ(store().readState(QStringLiteral("refresh_token")), KeychainStore::ReadState::notFound());
    int reads = env.keychain.readCount();
    EXPECT_FALSE(store().read(QStringLiteral("refresh_token")));
    // Asks for more reads than before, not exactly one more: a miss has to go back to the
    // keychain, but how many lookups that takes is left open.
    EXPECT_GT(env.keychain.readCount(), reads);

    // While reads fail, readState() tells "unavailable" from "not found", whereas read() returns
    // an empty optional for both. A caller that must not mistake a failing keychain for a
    // signed-out user needs readState().
    env.keychain.setReadFailure(false, -25308);
    EXPECT_EQ(store().readState(QStringLiteral("refresh_token")), KeychainStore::ReadState::unavailable());
    EXPECT_FALSE(store().read(QStringLiteral("refresh_token")));

    // Status 0 ends the failure. The item added next has to be found, which would not happen if
    // the earlier miss or failure had been remembered.
    env.keychain.setReadFailure(false, 0);
    env.keychain.put(scoped, QStringLiteral("refresh_token"), "r", false);
    EXPECT_EQ(store().read(QStringLiteral("refresh_token")), QStringLiteral("r"));
}

TEST_F(KeychainStoreTest, BytesThatAreNotUtf8ReadAsNotFound)
{
    // The byte 0xff cannot occur in UTF-8. An item with such contents counts as missing, not as a
    // failing keychain, and the length is given so that exactly these two bytes are stored.
    env.keychain.put(scoped, QStringLiteral("id_token"), QByteArray("\xff\xfe", 2), false);
    EXPECT_EQ(store().readState(QStringLiteral("id_token")), KeychainStore::ReadState::notFound());
}

// The sign-in must not be lost to a keyring that cannot keep it: the run goes on with it in memory.
TEST_F(KeychainStoreTest, ASaveTheKeychainRefusesIsStillReadForTheRun)
{
    // Saved while the keychain still accepts writes, so it holds "old" when the next save is
    // refused. Memory and keychain then differ, and the read of "new" can only come from memory.
    store().save(QStringLiteral("old"), QStringLiteral("access_token"));
    const quint64 generation = store().generation();
    env.keychain.setWriteFailure(false, KeychainStatus::locked);
    store().save(QStringLiteral("new"), QStringLiteral("access_token"));
    EXPECT_EQ(store().read(QStringLiteral("access_token")), QStringLiteral("new"));
    // A refused write still changes what readers get, so the generation moves; condition() is
    // where the refusal shows.
    EXPECT_GT(store().generation(), generation);
    EXPECT_EQ(store().condition(), KeychainCondition::locked);
    EXPECT_EQ(env.keychain.peek(scoped, QStringLiteral("access_token"), false), QByteArray("old"));
}

TEST_F(KeychainStoreTest, DeletingAnUncachedKeyStillAdvancesTheGeneration)
{
    // The store has never read this key, so a delete that looked just at its memory would find
    // nothing to do and leave the item in the keychain.
    env.keychain.put(scoped, QStringLiteral("expires_at"), "1.0", false);
    const quint64 before = store().generation();
    store().deleteItem(QStringLiteral("expires_at"));
    EXPECT_EQ(store().generation(), before + 1);
    EXPECT_FALSE(env.keychain.peek(scoped, QStringLiteral("expires_at"), false));
}

TEST_F(KeychainStoreTest, DeleteAllRemovesTheScopedItemsAndTheLegacyFileAndEndsMigration)
{
    store().save(QStringLiteral("a"), QStringLiteral("access_token"));
    // Added without the store's knowledge: deleteAll() has to go by what the scoped service
    // contains, not by the keys it has cached.
    env.keychain.put(scoped, QStringLiteral("other"), "x", false);
    // Both old sources carry this client's audience, so a mismatch cannot be the reason why the
    // reads after deleteAll() find nothing.
    env.keychain.put(legacy, QStringLiteral("id_token"), tokenFor(clientId).toUtf8(), false);
    writeLegacyFile(R"({"id_token":")" + tokenFor(clientId).toUtf8() + R"("})");
    store().deleteAll();
    EXPECT_TRUE(env.keychain.accounts(scoped, false).isEmpty());
    EXPECT_FALSE(legacyFileExists());
    EXPECT_FALSE(store().read(QStringLiteral("access_token")));
    // No migration after deleteAll: the legacy slot is not adopted for the rest of the process.
    EXPECT_FALSE(store().read(QStringLiteral("id_token")));
    // The unscoped item itself survives: deleteAll() empties the scoped service and removes the
    // file, but does not clear the legacy service.
    EXPECT_TRUE(env.keychain.peek(legacy, QStringLiteral("id_token"), false).has_value());
}

TEST_F(KeychainStoreTest, LegacyFileOfThisClientIsImportedInFullAndDeleted)
{
    // With an array audience the first entry counts, here this client's id, so the file qualifies
    // for import.
    const QString idToken = tokenFor(QJsonArray{clientId, QStringLiteral("other")});
    writeLegacyFile(QJsonDocument(QJsonObject{{QStringLiteral("id_token"), idToken},
                                              {QStringLiteral("access_token"), QStringLiteral("a")},
                                              {QStringLiteral("custom"), QStringLiteral("c")}})
                        .toJson());
    const quint64 before = store().generation();
    // Reading one key brings in the whole file, including a key name of no special meaning. The
    // three members are three changes, hence the generation rises by 3.
    EXPECT_EQ(store().read(QStringLiteral("custom")), QStringLiteral("c"));
    EXPECT_EQ(store().generation(), before + 3);
    EXPECT_EQ(env.keychain.accounts(scoped, false),
              (QStringList{QStringLiteral("access_token"), QStringLiteral("custom"), QStringLiteral("id_token")}));
    EXPECT_FALSE(legacyFileExists());
}

// Clear-text tokens never stay on disk: a legacy file the import cannot use is removed too.
TEST(KeychainStoreLegacyFile, UnusableFilesAreRemovedWithoutImport)
{
    // The last row shows that the import is all or nothing: its id token matches this client, yet
    // the number 5 in another member keeps the id token out as well.
    const std::vector<std::pair<const char *, QByteArray>> rows = {
        {"other client",
         R"({"id_token":")" + tokenFor(QStringLiteral("client-2")).toUtf8() + R"(","access_token":"a"})"},
        {"no id token", R"({"access_token":"a"})"},
        {"not json", "access_token=a"},
        {"non-string member", R"({"id_token":")" + tokenFor(clientId).toUtf8() + R"(","expires_at":5})"},
    };
    for (const auto &[name, contents] : rows) {
        // A new environment per row, so that a migration already done for one row cannot make the
        // next one pass.
        test::SignInEnvironment fresh(clientId);
        QFile file(fresh.store->legacyFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name;
        file.write(contents);
        // Closing flushes the buffer. Otherwise the store might find an empty file, discard that
        // as unusable, and the row would pass without testing its contents.
        file.close();
        EXPECT_FALSE(fresh.store->read(QStringLiteral("access_token"))) << name;
        EXPECT_FALSE(QFile::exists(fresh.store->legacyFilePath())) << name;
        EXPECT_TRUE(fresh.keychain.accounts(scoped, false).isEmpty()) << name;
    }
}

TEST(KeychainStoreLegacyFile, WithoutClientIdTheLegacyServiceIsUsedAndNothingIsImported)
{
    test::SignInEnvironment unscoped{QString()};
    EXPECT_EQ(unscoped.store->service(), legacy);
    QFile file(unscoped.store->legacyFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The token's audience and the client id are the same value here, and still nothing is
    // imported; the file is removed all the same.
    file.write(R"({"id_token":")" + tokenFor(QString()).toUtf8() + R"(","access_token":"a"})");
    file.close();
    EXPECT_FALSE(unscoped.store->read(QStringLiteral("access_token")));
    EXPECT_FALSE(QFile::exists(unscoped.store->legacyFilePath()));
}

TEST_F(KeychainStoreTest, LegacySlotOfThisClientIsAdoptedAndEmptied)
{
    // The id token is what ties the slot to this client; the other items carry no owner of their
    // own and follow its verdict.
    env.keychain.put(legacy, QStringLiteral("id_token"), tokenFor(clientId).toUtf8(), false);
    env.keychain.put(legacy, QStringLiteral("access_token"), "a", false);
    env.keychain.put(legacy, QStringLiteral("refresh_token"), "r", false);
    env.keychain.put(legacy, QStringLiteral("unrelated"), "u", false);
    // Asking for the refresh token is enough to have the whole slot judged and moved.
    EXPECT_EQ(store().read(QStringLiteral("refresh_token")), QStringLiteral("r"));
    EXPECT_EQ(store().read(QStringLiteral("id_token")), tokenFor(clientId));
    // The slot ends up empty, yet the unrelated item is not carried over. This differs from the
    // file import, which keeps a custom key.
    EXPECT_TRUE(env.keychain.accounts(legacy, false).isEmpty());
    EXPECT_FALSE(env.keychain.peek(scoped, QStringLiteral("unrelated"), false));
}

TEST_F(KeychainStoreTest, LegacySlotOfAnotherClientIsLeftAlone)
{
    // Unlike a file of another client, which is deleted, a foreign slot stays: the item must still
    // be there for its owner.
    env.keychain.put(legacy, QStringLiteral("id_token"), tokenFor(QStringLiteral("client-2")).toUtf8(), false);
    EXPECT_FALSE(store().read(QStringLiteral("id_token")));
    EXPECT_EQ(env.keychain.accounts(legacy, false), QStringList{QStringLiteral("id_token")});
}

TEST(KeychainStoreLegacyFile, LivesInApplicationSupportOrElseInQuillsteadUnderHome)
{
    EXPECT_EQ(KeychainStore::legacyFileLocation(QStringLiteral("/data/Quillstead")),
              QStringLiteral("/data/Quillstead/tokens.json"));
    EXPECT_EQ(KeychainStore::legacyFileLocation(QString()),
              QDir::homePath() + QStringLiteral("/Quillstead/tokens.json"));
}

TEST(KeychainStoreLegacySlot, IsLeftAloneWhenTheScopedSlotIsInUse)
{
    test::SignInEnvironment occupied(clientId);
    // This token alone would qualify for adoption. What prevents it is the item already in the
    // scoped slot, which must be neither overwritten nor mixed with older ones.
    occupied.keychain.put(legacy, QStringLiteral("id_token"), tokenFor(clientId).toUtf8(), false);
    occupied.keychain.put(scoped, QStringLiteral("id_token"), "mine", false);
    EXPECT_EQ(occupied.store->read(QStringLiteral("id_token")), QStringLiteral("mine"));
    EXPECT_EQ(occupied.keychain.accounts(legacy, false), QStringList{QStringLiteral("id_token")});
}

TEST(KeychainScope, ServiceAndAudienceRules)
{
    // The client id is used exactly as given, so the surrounding spaces become part of the service
    // name.
    EXPECT_EQ(KeychainScope::service(QStringLiteral(" a ")), QStringLiteral("com.quillstead.tokens. a "));
    EXPECT_EQ(KeychainScope::service(QString()), QStringLiteral("com.quillstead.tokens"));

    // An array yields its first entry and is not searched further: [5, "c"] gives nothing. Two
    // pieces are enough, since the payload is the second and no signature is needed. The "[1]" row
    // is valid base64 and valid JSON, so it is refused for not being an object.
    const std::vector<std::tuple<const char *, QString, std::optional<QString>>> rows = {
        {"string", tokenFor(QStringLiteral("c")), QStringLiteral("c")},
        {"array", tokenFor(QJsonArray{QStringLiteral("c"), QStringLiteral("d")}), QStringLiteral("c")},
        {"empty array", tokenFor(QJsonArray{}), std::nullopt},
        {"number", tokenFor(5), std::nullopt},
        {"mixed array", tokenFor(QJsonArray{5, QStringLiteral("c")}), std::nullopt},
        {"one piece", QStringLiteral("abc"), std::nullopt},
        {"two pieces", QStringLiteral("x.") + tokenFor(QStringLiteral("c")).split('.').at(1), QStringLiteral("c")},
        {"not base64", QStringLiteral("a.!!!.c"), std::nullopt},
        {"not an object", QStringLiteral("a.") + QString::fromLatin1(QByteArray("[1]").toBase64()) + ".c",
         std::nullopt},
    };
    for (const auto &[name, token, audience] : rows)
        EXPECT_EQ(KeychainScope::jwtAudience(token), audience) << name;

    // The comparison is exact, so "c" does not match "C", and a missing token never matches. In
    // the last case audience and client id are equal and adoption is still refused.
    EXPECT_TRUE(KeychainScope::shouldAdoptLegacy(tokenFor(QStringLiteral("c")), QStringLiteral("c")));
    EXPECT_FALSE(KeychainScope::shouldAdoptLegacy(tokenFor(QStringLiteral("c")), QStringLiteral("C")));
    EXPECT_FALSE(KeychainScope::shouldAdoptLegacy(std::nullopt, QStringLiteral("c")));
    EXPECT_FALSE(KeychainScope::shouldAdoptLegacy(tokenFor(QString()), QString()));
}

TEST(KeychainStoreThreads, OperationsFromManyThreadsAreSerialised)
{
    test::SignInEnvironment env(clientId);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // The thread number is captured by value because the loop variable changes while the
        // threads run. The rest is captured by reference, which holds because the threads are
        // joined before the environment goes.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i)
                env.store->save(QString::number(i), QStringLiteral("k%1").arg(t));
        });
    }
    for (auto &thread : threads)
        thread.join();
    // 8 threads with 50 saves make 400 steps; a lost update would leave the counter lower. Each
    // thread has its own key, so the last value of each is known to be 49 however the threads
    // interleave.
    EXPECT_EQ(env.store->generation(), 8u * 50u);
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(env.store->read(QStringLiteral("k%1").arg(t)), QStringLiteral("49"));
}

} // namespace
