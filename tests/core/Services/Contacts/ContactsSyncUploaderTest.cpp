/*
 * Checks how the local contact roster reaches the server: in full the first time, then as a diff
 * of added, modified and removed contacts. The uploader reads the contact memory, compares content
 * hashes with those stored in the defaults for the current account scope, and stores the new ones
 * after the server accepts the body. Tests change the memory, run a sync and look at the bodies
 * the local backend recorded. Others cover overlapping calls, an account change during a run, the
 * manifest text that gets hashed, and a database file locked by another connection.
 */
#include "core/Services/Contacts/ContactsSyncUploader.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Contacts/LocalDataSync.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedContactsBackend.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/ContactsRoutes.h"

#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <memory>

using namespace quillstead;
using namespace quillstead::test;
using Contact = ContactMemory::StoredContact;

namespace {

// Sets just the fields the tests need; the optional ones stay absent and so do not appear in the
// body sent.
Contact person(const QString &id, const QString &displayName)
{
    Contact row;
    row.id = id;
    row.displayName = displayName;
    row.source = QStringLiteral("google");
    return row;
}

QStringList keysOf(const QJsonObject &body)
{
    QStringList keys = body.keys();
    keys.sort();
    return keys;
}

// Reads both shapes a body uses: objects with a contact_id for full, added and modified, and plain
// id strings for removed. Sorting makes the comparison independent of the order sent.
QStringList idsIn(const QJsonValue &items)
{
    QStringList ids;
    for (const QJsonValue &item : items.toArray())
        ids.append(item.isString() ? item.toString() : item.toObject().value(u"contact_id").toString());
    ids.sort();
    return ids;
}

// Members are built in the order declared and destroyed in reverse. The memory needs the directory
// for its path and the uploader is built from the memory, so moving them would break the set-up or
// the clean-up.
class ContactsSyncUploaderTest : public ::testing::Test
{
protected:
    QList<QJsonObject> bodies() const { return devbackend::contactsSyncBodies(contacts.backend); }
    void upsert(QList<Contact> rows) { memory.bulkUpsertContacts(std::move(rows)); }
    void run() { waitForTask(uploader.sync()); }

    ScopedTempDefaults defaults;
    ScopedContactsBackend contacts;
    ScopedTokenProvider tokenScope;
    TempDir dir;
    ContactMemory memory{dir.filePath(QStringLiteral("contacts.sqlite"))};
    ContactsSyncUploader uploader{memory};
};

TEST_F(ContactsSyncUploaderTest, SendsFullThenOnlyWhatChanged)
{
    ASSERT_TRUE(contacts.started);
    Contact anna = person("a1", "Anna");
    anna.gmailAddress = QStringLiteral("anna@example.com");
    upsert({anna, person("b2", "Bram"), person("c3", "Cleo")});
    run();
    ASSERT_EQ(bodies().size(), 1);
    EXPECT_EQ(keysOf(bodies()[0]), QStringList({"full", "manifest_hash"}));
    EXPECT_EQ(idsIn(bodies()[0].value(u"full")), QStringList({"a1", "b2", "c3"}));
    const QJsonObject first = bodies()[0].value(u"full").toArray().at(0).toObject();
    // An exact comparison, so it also proves that unset fields are left out and do not go as null
    // or empty text.
    EXPECT_EQ(first,
              (QJsonObject{{"contact_id", "a1"},
                           {"display_name", "Anna"},
                           {"gmail_address", "anna@example.com"},
                           {"source", "google"},
                           {"content_hash", ContactsSyncUploader::contentHash(anna)}}));
    // Two things are kept under the account's scope after an accepted upload: the manifest hash,
    // and a map with one entry per contact, here 3. The next run builds its diff against them.
    const QString scope = AccountScope::pathSegment();
    EXPECT_EQ(Defaults::shared().string("quillstead.contacts.last_manifest_hash." + scope),
              bodies()[0].value(u"manifest_hash").toString());
    EXPECT_EQ(Defaults::shared().value("quillstead.contacts.last_roster_hashes." + scope).toMap().size(), 3);

    // One change to the memory and the body it must lead to. The member key names the list in the
    // body that holds the expected ids.
    struct Step
    {
        const char *name;
        std::function<void(ContactMemory &)> change;
        QStringList keys; // of the body sent; empty: nothing sent
        QString key;
        QStringList ids;
    };
    // The steps build on one another: each starts from the roster and the stored hashes that the
    // step before it left, so their order matters.
    const QList<Step> steps = {
        {"unchanged", [](ContactMemory &) {}, {}, {}, {}},
        {"slackTeamIsNotHashed",
         [](ContactMemory &m) {
             // The team id is not part of the content hash, so the roster still looks unchanged
             // and no body goes out.
             Contact row = person("b2", "Bram");
             row.slackTeamId = QStringLiteral("T1");
             m.bulkUpsertContacts({row});
         },
         {},
         {},
         {}},
        {"renamed",
         [](ContactMemory &m) { m.bulkUpsertContacts({person("b2", "Bram Stoker")}); },
         {"manifest_hash", "modified"},
         "modified",
         {"b2"}},
        {"added",
         [](ContactMemory &m) { m.bulkUpsertContacts({person("d4", "Dora")}); },
         {"added", "manifest_hash"},
         "added",
         {"d4"}},
        {"removed",
         [](ContactMemory &m) {
             // Deletion works by account key, so the row is first moved to the key "gone" and then
             // that key is deleted. No sync runs in between, so the uploader sees just a removed
             // id.
             Contact row = person("c3", "Cleo");
             row.accountKey = QStringLiteral("gone");
             m.bulkUpsertContacts({row});
             m.deleteContacts(QStringLiteral("gone"));
         },
         {"manifest_hash", "removed"},
         "removed",
         {"c3"}},
    };
    for (const Step &step : steps) {
        const qsizetype before = bodies().size();
        step.change(memory);
        run();
        if (step.keys.isEmpty()) {
            EXPECT_EQ(bodies().size(), before) << step.name;
            continue;
        }
        // The count is checked before last() is read, or a step that sent nothing would be judged
        // by the previous body.
        ASSERT_EQ(bodies().size(), before + 1) << step.name;
        EXPECT_EQ(keysOf(bodies().last()), step.keys) << step.name;
        EXPECT_EQ(idsIn(bodies().last().value(step.key)), step.ids) << step.name;
    }
}

TEST_F(ContactsSyncUploaderTest, AFailedUploadStoresNothingAndTheNextRunSendsTheSameDiff)
{
    upsert({person("a1", "Anna")});
    run();
    upsert({person("a1", "Anna Lee")});
    // Call 1 was the full upload above, so the failing call is the one that carries the new name.
    devbackend::failContactsSyncOnCall(contacts.backend, 2);
    run();
    run();
    ASSERT_EQ(bodies().size(), 3);
    // The failed run left the stored hashes alone, so the next one compares with the same state
    // and builds the same body. The backend records the refused body too, hence three in all.
    EXPECT_EQ(bodies()[1], bodies()[2]);
    EXPECT_EQ(keysOf(bodies()[2]), QStringList({"manifest_hash", "modified"}));
    run();
    EXPECT_EQ(bodies().size(), 3); // the retry was accepted and remembered
}

TEST_F(ContactsSyncUploaderTest, ACallDuringARunMakesExactlyOneMoreRun)
{
    upsert({person("a1", "Anna")});
    // A task starts running when it is called, so the roster with Anna alone has been read by the
    // time control returns here.
    QCoro::Task<void> first = uploader.sync(); // suspended on the network
    ASSERT_TRUE(uploader.isRunning());
    upsert({person("b2", "Bram")}); // a late directory kick
    // Two calls come in after the run has started, yet together they add one upload: two bodies in
    // the end and not three. That second run is what picks up Bram, who was added too late for the
    // first.
    waitForTask(uploader.sync());
    waitForTask(uploader.sync());
    waitForTask(std::move(first));
    EXPECT_FALSE(uploader.isRunning());
    ASSERT_EQ(bodies().size(), 2);
    EXPECT_EQ(idsIn(bodies()[0].value(u"full")), QStringList({"a1"}));
    EXPECT_EQ(idsIn(bodies()[1].value(u"added")), QStringList({"b2"}));
}

TEST_F(ContactsSyncUploaderTest, TheScopeIsReadOnceAtTheStart)
{
    AccountScope::bind(QStringLiteral("acct-a"));
    upsert({person("a1", "Anna")});
    QCoro::Task<void> running = uploader.sync();
    // The account changes while the upload is under way. The hashes must still land under acct-a,
    // because they describe what that account sent.
    AccountScope::bind(QStringLiteral("acct-b"));
    waitForTask(std::move(running));
    EXPECT_TRUE(Defaults::shared().contains("quillstead.contacts.last_manifest_hash.acct-a"));
    EXPECT_TRUE(Defaults::shared().contains("quillstead.contacts.last_roster_hashes.acct-a"));
    EXPECT_FALSE(Defaults::shared().contains("quillstead.contacts.last_manifest_hash.acct-b"));
    // The other account starts afresh with a full upload.
    run();
    ASSERT_EQ(bodies().size(), 2);
    EXPECT_TRUE(bodies()[1].contains(u"full"));
    // The binding is global and outlives the fixture, so it is undone for tests that run later in
    // the same process.
    AccountScope::clear();
}

TEST_F(ContactsSyncUploaderTest, NothingIsSentOrStoredWithoutBaseTokenOrRows)
{
    run(); // empty roster
    // From here on there is a row to send, so an empty roster no longer explains the silence.
    upsert({person("a1", "Anna")});
    contacts.useBase(QStringLiteral("https://REPLACE_ME.example"));
    run();
    contacts.useBase(contacts.backend.baseUrl());
    // The upload depends on the id token; the base is valid again, so this is the one thing
    // withheld.
    tokenScope.provider.idToken.reset();
    run();
    EXPECT_EQ(bodies().size(), 0);
    EXPECT_FALSE(Defaults::shared().contains("quillstead.contacts.last_manifest_hash." + AccountScope::pathSegment()));
}

TEST(ContactsSyncItems, AbsentAndEmptyFieldsHashAlikeAndAreNotSent)
{
    Contact absent = person("x", "X");
    Contact empty = absent;
    // The optional now holds a value, though an empty one. If that changed the hash, a contact
    // would be sent again without any visible change.
    empty.givenName = QString();
    empty.role = QString();
    EXPECT_EQ(ContactsSyncUploader::contentHash(absent), ContactsSyncUploader::contentHash(empty));
    // Passing no hash leaves content_hash out, which gives the plain fields alone.
    EXPECT_EQ(ContactsSyncUploader::serialize(empty, std::nullopt),
              (QJsonObject{{"contact_id", "x"}, {"display_name", "X"}, {"source", "google"}}));
    Contact renamed = absent;
    // The category takes part in the hash, so changing it alone is enough to have the contact sent
    // as modified.
    renamed.category = QStringLiteral("work");
    EXPECT_NE(ContactsSyncUploader::contentHash(absent), ContactsSyncUploader::contentHash(renamed));
    EXPECT_EQ(ContactsSyncUploader::contentHash(absent).size(), 64);
}

// Pairs of id and content hash, in the order given, and the text they must be joined into.
struct ManifestCase
{
    const char *name;
    QList<std::pair<QString, QString>> pairs;
    QString manifest;
};

TEST(LocalDataSyncManifest, OrdersIdsByCodePointsOfTheirComposedText)
{
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    // Each pair becomes id:hash, joined by line breaks with none at the end. The last row needs a
    // stable sort: both ids are "a", so h2 stays ahead of h1 as given, although h1 is the lower
    // text.
    const QList<ManifestCase> rows = {
        {"twoItems", {{"b2", "h2"}, {"a1", "h1"}}, "a1:h1\nb2:h2"},
        {"empty", {}, ""},
        // UTF-16 puts a surrogate (D83D) before U+FFFD; code points put U+1F600 after it.
        {"beyondTheBmp",
         {{emoji, "h1"}, {QString(QChar(0xFFFD)), "h2"}},
         QString(QChar(0xFFFD)) + ":h2\n" + emoji + ":h1"},
        // "é" decomposed sorts as its composed form (U+00E9), after "f".
        {"composed",
         {{QString::fromUtf8("e\xCC\x81"), "h1"}, {"f", "h2"}},
         "f:h2\n" + QString::fromUtf8("e\xCC\x81") + ":h1"},
        {"equalIdsKeepTheirOrder", {{"a", "h2"}, {"a", "h1"}}, "a:h2\na:h1"},
    };
    for (const ManifestCase &row : rows)
        EXPECT_EQ(LocalDataSync::manifest(row.pairs), row.manifest) << row.name;
}

TEST(LocalDataSyncPlan, TheFirstItemOfAnIdWinsAndAFullBodySendsEveryItem)
{
    ScopedTempDefaults defaults;
    const LocalDataSync protocol(QStringLiteral("quillstead.localcal."), QStringLiteral("/v1/calendar/local/sync"),
                                 nullptr);
    // Both items share the id e1. The map for later diffs keeps h1, the first, while the full body
    // and the manifest hash cover both items.
    const QList<LocalDataItem> items = {{"e1", "h1", {{"title", "first"}}}, {"e1", "h2", {{"title", "second"}}}};
    const LocalDataSync::Plan plan = protocol.plan(items, QStringLiteral("_unscoped"));
    EXPECT_TRUE(plan.full);
    EXPECT_EQ(plan.current, (QHash<QString, QString>{{"e1", "h1"}}));
    const QJsonArray full = plan.body.value(u"full").toArray();
    ASSERT_EQ(full.size(), 2);
    EXPECT_EQ(full[1].toObject().value(u"content_hash").toString(), QStringLiteral("h1"));
    EXPECT_EQ(plan.manifestHash, LocalDataSync::sha256Hex("e1:h1\ne1:h2"));

    protocol.remember(plan);
    EXPECT_TRUE(defaults.store().contains("quillstead.localcal.last_manifest_hash._unscoped"));
    // Planning alone stores nothing; it is remember() that makes the same items count as
    // unchanged.
    EXPECT_TRUE(protocol.plan(items, QStringLiteral("_unscoped")).unchanged);
    // A stored map that is not of texts counts as none.
    defaults.store().set("quillstead.localcal.last_roster_hashes._unscoped", QVariantMap{{"e1", 3}});
    // With a usable stored map this would be a diff that adds e2 and removes e1. The number 3 is
    // no hash text, so the plan falls back to a full upload.
    EXPECT_TRUE(protocol.plan({{"e2", "h9", {}}}, QStringLiteral("_unscoped")).full);
}

} // namespace

namespace {

// A connection of another program on the same file, as sqlite3 in a terminal opens it.
class OtherConnection
{
public:
    explicit OtherConnection(const QString &path)
    {
        // There is no create flag, so a wrong path does not make a new file. The result code is
        // not kept; a failed open shows in the first exec, which the test asserts.
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~OtherConnection() { sqlite3_close_v2(m_db); }
    bool exec(const char *sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

private:
    sqlite3 *m_db = nullptr;
};

} // namespace

// Another program holds the contact memory so that not even a read gets through (a file in the
// rollback journal, held in an exclusive transaction): the upload waits for it without holding the
// thread that asked, tries again on the clock, and sends the whole roster once the file is free.
TEST(ContactsSyncUploaderLocked, TheRosterIsUploadedOnceAnotherProgramLetsTheMemoryGo)
{
    ScopedManualClock clock;
    ScopedTempDefaults defaults;
    ScopedContactsBackend contacts;
    ScopedTokenProvider tokenScope;
    ASSERT_TRUE(contacts.started);
    TempDir dir;
    const QString path = dir.filePath(QStringLiteral("contacts.sqlite"));
    {
        // Lives in a block of its own so that it is gone before the journal mode changes: SQLite
        // cannot leave WAL mode while another connection has the file open.
        ContactMemory first(path);
        first.bulkUpsertContacts({person("a1", "Anna"), person("b2", "Bram")});
    }
    OtherConnection other(path);
    ASSERT_TRUE(other.exec("PRAGMA journal_mode=DELETE;"));
    // This must follow the switch of journal mode, since in WAL mode readers still get through an
    // exclusive transaction.
    ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE;"));

    // The manual clock is passed in here, so the wait between attempts ends when the test advances
    // it and not in real time.
    ContactMemory memory(path, {std::chrono::milliseconds(20), &clock.clock});
    ContactsSyncUploader uploader(memory);
    bool done = false;
    QCoro::Task<void> upload = markDone(uploader.sync(), done);
    // One pending sleep means that the first attempt met the lock and the upload is now waiting
    // for the clock.
    ASSERT_TRUE(processEventsUntil([&] { return clock.clock.pendingSleeps() == 1; }));
    EXPECT_FALSE(done);
    EXPECT_TRUE(devbackend::contactsSyncBodies(contacts.backend).isEmpty());

    ASSERT_TRUE(other.exec("COMMIT;"));
    // The lock is released before the clock moves, so the second attempt finds the file free.
    // delayBefore(2) is the wait ahead of that attempt.
    clock.clock.advance(ContactLockRetryPolicy::delayBefore(2));
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    const QList<QJsonObject> bodies = devbackend::contactsSyncBodies(contacts.backend);
    ASSERT_EQ(bodies.size(), 1);
    EXPECT_EQ(idsIn(bodies.first().value(u"full")), QStringList({"a1", "b2"}));
}
