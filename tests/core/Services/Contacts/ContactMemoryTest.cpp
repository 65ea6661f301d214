/*
 * Exercises a SQLite contact store from schema steps and upserts through name and address lookups
 * to files that are damaged or locked. Writes may still be queued when a call returns, so the
 * tests read through the store, wait until it is idle or destroy it before they look at the file.
 * A second, raw connection shows tables, counts and versions that the store's interface does not,
 * and plays the other program that holds a lock. The shared fixture opens its store on first use,
 * which leaves room to prepare the file beforehand. The damage and lock tests build their own
 * stores, with a StorageHealth to catch reports or a manual clock to drive retries where they need
 * one.
 */
#include "core/Services/Contacts/ContactMemory.h"

#include "core/Services/Coding/StorageHealth.h"
#include "core/Services/Config/SharedInstance.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <functional>
#include <memory>
#include <optional>

using namespace quillstead;
using Contact = ContactMemory::StoredContact;

namespace {

// Gives 0 when the path cannot be examined, so a missing file fails a comparison with 0600 or
// 0700.
unsigned modeOf(const QString &path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    // The mask drops the file type bits: 0100600 for a regular file becomes 0600.
    return info.st_mode & 0777;
}

// Fills the required fields alone. The optional ones stay absent, and a test sets those it is
// about.
Contact person(const QString &id, const QString &displayName)
{
    Contact row;
    row.id = id;
    row.displayName = displayName;
    row.source = QStringLiteral("test");
    row.createdAt = 100;
    row.updatedAt = 100;
    return row;
}

// A second connection to the file, for what the store's interface does not show.
class RawDatabase
{
public:
    // Creates the file if it is missing, which lets a test set one up before the store opens it. A
    // test that checks for the file's absence must not build one of these first.
    explicit RawDatabase(const QString &path)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr);
    }
    ~RawDatabase() { sqlite3_close_v2(m_db); }

    // Runs several statements split by semicolons and stops at the first that fails, so true means
    // that all of them went through.
    bool exec(const char *sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    // Column 0 of every row, as text.
    QStringList column(const char *sql)
    {
        QStringList values;
        sqlite3_stmt *stmt = nullptr;
        // A query that does not compile gives a marker row. An empty list is the expected answer
        // in several tests, and a mistyped query must not pass for it.
        if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            return {QStringLiteral("<prepare failed>")};
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
            // SQLite's text pointer is valid only until the next step, so the value is copied
            // here. A SQL NULL comes as a null pointer and gets its own marker.
            values.append(text ? QString::fromUtf8(text) : QStringLiteral("<null>"));
        }
        sqlite3_finalize(stmt);
        return values;
    }

private:
    sqlite3 *m_db = nullptr;
};

// Holds one temporary directory and at most one store for each test. Resetting the store finishes
// its queued work and closes it, and the next call to memory() opens the same file again.
class ContactMemoryTest : public ::testing::Test
{
protected:
    QString path() const { return dir.filePath(QStringLiteral("contacts.sqlite")); }
    ContactMemory &memory()
    {
        // Opening on first use lets a test write an old or locked file beforehand, or put a store
        // of its own in place.
        if (!store)
            store = std::make_unique<ContactMemory>(path());
        return *store;
    }
    QStringList raw(const char *sql)
    {
        // Queued writes are not in the file yet, so the second connection would miss them. Because
        // this goes through memory(), it also opens a new store after a reset; a test that does
        // not want that uses RawDatabase directly.
        memory().waitUntilIdle();
        return RawDatabase(path()).column(sql);
    }

    // Declared before the store so that it is destroyed after it: the database closes while its
    // directory object still exists.
    test::TempDir dir;
    std::unique_ptr<ContactMemory> store;
};

QStringList ids(const QList<ContactMemory::Candidate> &candidates)
{
    QStringList out;
    for (const auto &candidate : candidates)
        out.append(candidate.contact.id);
    // Sorted, so the expected lists state which contacts match and say nothing about their rank.
    out.sort();
    return out;
}

TEST_F(ContactMemoryTest, AnEmptyBatchOpensNothing)
{
    memory().bulkUpsertContacts({});
    store.reset(); // runs whatever was queued
    // Looked at after the store is gone, so an open that was merely queued would have run by now
    // and left the file behind.
    EXPECT_FALSE(QFileInfo::exists(path()));
}

TEST_F(ContactMemoryTest, ANewFileIsPrivateAndReachesVersionFive)
{
    memory().prepare();
    EXPECT_EQ(modeOf(path()), 0600);
    EXPECT_EQ(memory().schemaVersion(), 5);
    // Each schema step adds its own row, so the table lists the steps taken instead of holding a
    // single number.
    EXPECT_EQ(raw("SELECT version FROM schema_version ORDER BY version;"), QStringList({"1", "2", "3", "4", "5"}));
    // The last four columns come from later steps. A new file thus ends with the same column order
    // as one upgraded from version one.
    EXPECT_EQ(raw("SELECT name FROM pragma_table_info('contacts');"),
              QStringList({"id", "display_name", "given_name", "family_name", "apple_contact_id", "imessage_address",
                           "slack_user_id", "slack_team_id", "gmail_address", "source", "created_at", "updated_at",
                           "category", "role", "account_key", "slack_handle"}));
    // The name pattern leaves out the indexes SQLite makes by itself for primary keys, whose names
    // start with "sqlite_autoindex".
    EXPECT_EQ(raw("SELECT name FROM sqlite_master WHERE type='index' AND name LIKE 'idx_%' ORDER BY name;"),
              QStringList({"idx_aliases_query_channel", "idx_contacts_account_key", "idx_contacts_apple",
                           "idx_contacts_category", "idx_contacts_display_name", "idx_contacts_given",
                           "idx_preferences_is_self"}));
}

TEST_F(ContactMemoryTest, AWarmUpReturnsBeforeTheOpenAndTheOpenStillCompletes)
{
    // Another connection holds the file, so the schema steps wait for it (up to the busy timeout).
    RawDatabase holder(path());
    ASSERT_TRUE(holder.exec("CREATE TABLE held(x);"));
    // A new SQLite file uses a rollback journal, in which an exclusive transaction shuts out
    // readers too. Even the store's first look at its version has to wait.
    ASSERT_TRUE(holder.exec("BEGIN EXCLUSIVE;"));
    QElapsedTimer timer;
    timer.start();
    memory().warmUp();
    // A warm-up that opened on the caller's thread would sit out the whole busy timeout.
    EXPECT_LT(timer.elapsed(), ContactMemory::busyTimeoutMs);
    ASSERT_TRUE(holder.exec("COMMIT;"));
    // This read has to wait for the open that is under way. Getting 5 shows that the lock delayed
    // the schema steps without making them fail.
    EXPECT_EQ(memory().schemaVersion(), 5);
}

TEST(ContactMemoryPaths, TheDefaultFolderIsPrivate)
{
    test::ScopedAppPaths paths;
    const QString file = ContactMemory::defaultDatabasePath();
    EXPECT_TRUE(file.endsWith(QStringLiteral("/com.quillstead/contacts.sqlite")));
    // No store is opened in this test, so the folder has to exist with this mode by the time its
    // path is handed out.
    EXPECT_EQ(modeOf(QFileInfo(file).path()), 0700);
}

// The first version's tables, as an old file holds them.
void writeVersionOne(const QString &path, const char *extra = "")
{
    RawDatabase db(path);
    ASSERT_TRUE(db.exec("CREATE TABLE contacts (id TEXT PRIMARY KEY, display_name TEXT NOT NULL, given_name TEXT,"
                        " family_name TEXT, apple_contact_id TEXT, imessage_address TEXT, slack_user_id TEXT,"
                        " slack_team_id TEXT, gmail_address TEXT, source TEXT NOT NULL, created_at INTEGER NOT NULL,"
                        " updated_at INTEGER NOT NULL);"
                        "CREATE TABLE preferences (contact_id TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL,"
                        " updated_at INTEGER NOT NULL, PRIMARY KEY (contact_id, key));"
                        "CREATE TABLE schema_version (version INTEGER PRIMARY KEY);"
                        "INSERT INTO schema_version VALUES (1);"
                        "INSERT INTO contacts VALUES ('c1','Old Row',NULL,NULL,NULL,'+15550100',NULL,NULL,NULL,"
                        "'apple',5,6);"));
    // Runs last because a trigger passed in here refers to tables created above.
    ASSERT_TRUE(db.exec(extra));
}

TEST_F(ContactMemoryTest, AVersionOneFileGainsTheLaterColumnsInOrderAndKeepsItsRows)
{
    // Has to come before the first call to memory(), which would otherwise create a file at the
    // newest version.
    writeVersionOne(path());
    EXPECT_EQ(memory().schemaVersion(), 5);
    // cid counts from 0 and version one has twelve columns, 0 to 11, so everything from 12 on was
    // added by a later step. The order matters as well as the names.
    EXPECT_EQ(raw("SELECT name FROM pragma_table_info('contacts') WHERE cid >= 12;"),
              QStringList({"category", "role", "account_key", "slack_handle"}));
    EXPECT_EQ(raw("SELECT name FROM pragma_table_info('preferences') WHERE name = 'is_self';"),
              QStringList({"is_self"}));
    EXPECT_EQ(raw("SELECT name FROM sqlite_master WHERE name = 'idx_preferences_is_self';"),
              QStringList({"idx_preferences_is_self"}));
    const auto old = memory().contactById(QStringLiteral("c1"));
    ASSERT_TRUE(old);
    EXPECT_EQ(old->displayName, QStringLiteral("Old Row"));
    EXPECT_EQ(old->createdAt, 5);
}

// A step's changes and its version row stand or fall together. The trigger refuses the row for
// version 4, so the version stays at 3, and the columns and index of that step must be absent too.
TEST_F(ContactMemoryTest, AStepThatFailsRecordsNoVersionAndChangesNothing)
{
    // The version-4 step fails for a reason other than an existing column.
    writeVersionOne(path(),
                    "CREATE TRIGGER refuse_v4 BEFORE INSERT ON schema_version WHEN NEW.version = 4 "
                    "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    EXPECT_EQ(memory().schemaVersion(), 3);
    EXPECT_EQ(raw("SELECT name FROM pragma_table_info('contacts') WHERE name IN ('account_key', 'slack_handle');"),
              QStringList());
    EXPECT_EQ(raw("SELECT name FROM sqlite_master WHERE name = 'idx_contacts_account_key';"), QStringList());
    EXPECT_EQ(raw("SELECT count(*) FROM contacts;"), QStringList({"1"}));
    // The connection is not left inside the failed step's transaction: a write still lands.
    memory().setPreference(QStringLiteral("c1"), QStringLiteral("tone"), QStringLiteral("warm"));
    store.reset();
    // Reads through a connection of its own, because raw() would open the store again and run the
    // schema steps once more.
    EXPECT_EQ(RawDatabase(path()).column("SELECT value FROM preferences;"), QStringList({"warm"}));
}

TEST_F(ContactMemoryTest, ASecondOpenRunsNoStep)
{
    memory().prepare();
    store.reset();
    // The store was closed just before, so the next call to memory() is a true second open. From
    // here on, an insert of a version row is refused.
    RawDatabase(path()).exec("CREATE TRIGGER count_versions BEFORE INSERT ON schema_version "
                             "BEGIN SELECT RAISE(ABORT, 'no step expected'); END;");
    EXPECT_EQ(memory().schemaVersion(), 5);
}

// Two upserts on one id show the rule for each column. An absent address or category keeps the
// stored value, while names, source and account key take the new one. The creation time stays at
// 100 although the second row says 200, and the update time moves to 300.
TEST_F(ContactMemoryTest, UpsertKeepsCreationTimeAndEarlierAddresses)
{
    Contact first = person(QStringLiteral("k"), QStringLiteral("First"));
    first.imessageAddress = QStringLiteral("+15550101");
    first.category = QStringLiteral("work");
    first.accountKey = QStringLiteral("acct");
    first.givenName = QStringLiteral("Fi");
    Contact second = person(QStringLiteral("k"), QStringLiteral("Second"));
    second.source = QStringLiteral("slack");
    second.createdAt = 200;
    second.updatedAt = 300;
    // Two batches rather than one, so that the second upsert meets a row that is already stored.
    memory().bulkUpsertContacts({first});
    memory().bulkUpsertContacts({second});

    const auto stored = memory().contactById(QStringLiteral("k"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->createdAt, 100);
    EXPECT_EQ(stored->updatedAt, 300);
    EXPECT_EQ(stored->displayName, QStringLiteral("Second"));
    EXPECT_EQ(stored->source, QStringLiteral("slack"));
    EXPECT_EQ(stored->givenName, std::nullopt);  // names take the new value, even absent
    EXPECT_EQ(stored->accountKey, std::nullopt); // so does the account key
    EXPECT_EQ(stored->imessageAddress, QStringLiteral("+15550101"));
    EXPECT_EQ(stored->category, QStringLiteral("work"));
}

TEST_F(ContactMemoryTest, EveryFieldRoundTripsIncludingQuotesAndNonAscii)
{
    // The emoji lies beyond the BMP: two UTF-16 units in the QString and four bytes in UTF-8, so a
    // conversion that cuts between units would show.
    Contact row = person(QStringLiteral("slack:acct:U1"), QStringLiteral("O'Brien \"Émile\" 😀"));
    row.givenName = QStringLiteral("Émile");
    row.familyName = QStringLiteral("O'Brien");
    // SQL text in a value has to stay data. It must come back unchanged, from a table that still
    // exists for the reads below.
    row.appleContactId = QStringLiteral("A;DROP TABLE contacts;--");
    row.imessageAddress = QStringLiteral("+1 (555) 010-9999");
    row.slackUserId = QStringLiteral("U1");
    row.slackTeamId = QStringLiteral("T1");
    row.slackHandle = QStringLiteral("emile");
    row.gmailAddress = QStringLiteral("e@example.com");
    row.category = QStringLiteral("bot");
    row.role = QStringLiteral("Engineer");
    row.accountKey = QStringLiteral("acct");
    memory().bulkUpsertContacts({row});
    // Compares the whole row. All sixteen columns hold a value here, so one dropped on the way in
    // or out makes the rows differ.
    EXPECT_EQ(memory().contactById(row.id), row);
    EXPECT_EQ(memory().allStoredContacts(), QList<Contact>({row}));
}

TEST_F(ContactMemoryTest, TheRosterIsWholeAndInIdOrder)
{
    // Inserted as b, a, c, so the sorted result cannot be mere insertion order.
    memory().bulkUpsertContacts({person("b", "B"), person("a", "A"), person("c", "C")});
    const auto roster = memory().roster();
    EXPECT_TRUE(roster.complete);
    QStringList order;
    for (const Contact &row : roster.contacts)
        order.append(row.id);
    EXPECT_EQ(order, QStringList({"a", "b", "c"}));
}

TEST_F(ContactMemoryTest, ConfirmationsFoldTheQueryAndCount)
{
    memory().bulkUpsertContacts({person("m", "Margaret")});
    memory().recordConfirmation(QStringLiteral("Mom"), QStringLiteral("imessage"), QStringLiteral("m"), std::nullopt);
    memory().recordConfirmation(QStringLiteral("mom"), QStringLiteral("imessage"), QStringLiteral("m"), std::nullopt);
    memory().recordRejection(QStringLiteral("MOM"), QStringLiteral("imessage"), QStringLiteral("m"));
    // The three spellings fold to one key, so a single row carries both counts: two confirmations
    // and one rejection, printed as "mom 2 1".
    EXPECT_EQ(raw("SELECT query || ' ' || confirm_count || ' ' || reject_count FROM contact_aliases;"),
              QStringList({"mom 2 1"}));
}

TEST_F(ContactMemoryTest, HintsKeepTheLastFiveOfAtMost140Characters)
{
    const QString channel = QStringLiteral("slack");
    memory().bulkUpsertContacts({person("m", "Margaret")});
    // Six hints go in and five stay, so h1 is the one to drop out.
    for (int i = 1; i <= 6; ++i)
        memory().recordConfirmation("mom", channel, "m", QStringLiteral("h%1").arg(i));
    // Neither an absent nor an empty hint may take a place in the list: adding either here would
    // push out h2.
    memory().recordConfirmation("mom", channel, "m", std::nullopt);
    memory().recordConfirmation("mom", channel, "m", QString());
    EXPECT_EQ(raw("SELECT context_hints FROM contact_aliases;"), QStringList({R"(["h2","h3","h4","h5","h6"])"}));

    // A new query gets its own alias row, so its list holds this one hint, cut from 200 characters
    // to 140.
    memory().recordConfirmation("long", channel, "m", QString(200, QLatin1Char('x')));
    const auto candidates = memory().candidates(QStringLiteral("long"), channel);
    ASSERT_EQ(candidates.size(), 1);
    EXPECT_EQ(candidates[0].contextHints, QStringList({QString(140, QLatin1Char('x'))}));
    EXPECT_EQ(candidates[0].confirmCount, 1);
}

TEST_F(ContactMemoryTest, UnreadableHintsGiveWayToTheNewOne)
{
    memory().bulkUpsertContacts({person("m", "Margaret")});
    memory().recordConfirmation("mom", "slack", "m", QStringLiteral("a"));
    // The alias row must be in the file before the raw UPDATE, which would otherwise find nothing
    // to change.
    memory().waitUntilIdle();
    // This is valid JSON, but one element is a number. The list is then read as empty as a whole;
    // the "x" next to it is not rescued.
    RawDatabase(path()).exec("UPDATE contact_aliases SET context_hints = '[1, \"x\"]';");
    EXPECT_EQ(memory().candidates("mom", "slack").value(0).contextHints, QStringList());
    memory().recordConfirmation("mom", "slack", "m", QStringLiteral("b"));
    EXPECT_EQ(memory().candidates("mom", "slack").value(0).contextHints, QStringList({"b"}));
}

TEST_F(ContactMemoryTest, AliasesAndPreferencesNeedAStoredContactAndGoWithIt)
{
    Contact kept = person("kept", "Kept");
    Contact gone = person("gone", "Gone");
    gone.accountKey = QStringLiteral("acct-2");
    memory().bulkUpsertContacts({kept, gone});
    // No contact has this id, so neither the alias nor the preference may leave a row. The raw
    // queries at the end would show one.
    memory().recordConfirmation("x", "slack", "nobody", QStringLiteral("h"));
    memory().setPreference("nobody", "tone", "warm");
    for (const char *id : {"kept", "gone"}) {
        memory().recordConfirmation("x", "slack", id, std::nullopt);
        memory().setPreference(id, "tone", "warm");
    }
    // The second value for the same contact and key replaces the first, so the map holds "dry"
    // alone.
    memory().setPreference("kept", "tone", "dry");
    EXPECT_EQ(memory().getPreferences("kept"), (QHash<QString, QString>{{"tone", "dry"}}));

    // Deletes by account key, not by contact id. The other contact has no account key and stays.
    memory().deleteContacts(QStringLiteral("acct-2"));
    // Asks the tables directly, since rows left without a contact could stay unseen through the
    // store's interface.
    EXPECT_EQ(raw("SELECT contact_id FROM contact_aliases;"), QStringList({"kept"}));
    EXPECT_EQ(raw("SELECT contact_id FROM preferences;"), QStringList({"kept"}));
    EXPECT_FALSE(memory().contactById("gone"));
    EXPECT_EQ(ids(memory().candidates("gone", "any")), QStringList());
}

// One row of a name lookup table, used for the literal and the fuzzy search alike. The expected
// ids must be in sorted order, because ids() sorts what it is compared with.
struct NameCase
{
    const char *name;
    const char *query;
    const char *channel;
    QStringList expected;
};

TEST_F(ContactMemoryTest, NameQueriesMatchFoldedTextLiterally)
{
    // SQLite's own LIKE folds ASCII letters alone, so "É" and "é" meet only if the text is folded
    // elsewhere.
    Contact emile = person("emile", "Émile Zola");
    emile.gmailAddress = QStringLiteral("e@example.com");
    // As a LIKE wildcard, "%" would match every name here. Taken literally, it finds this contact
    // alone.
    Contact percent = person("percent", "100% Sure");
    Contact under = person("under", "snake_case");
    Contact slash = person("slash", "back\\slash");
    Contact plain = person("plain", "Sure Thing");
    // Serves two rows: "snakes" has to find this family name, while "snake_" must not, as it would
    // if the underscore stood for any one character.
    plain.familyName = QStringLiteral("Snakes");
    Contact slacker = person("slacker", "Anna Slack");
    slacker.slackUserId = QStringLiteral("U1");
    Contact noSlack = person("noslack", "Anna Plain");
    memory().bulkUpsertContacts({emile, percent, under, slash, plain, slacker, noSlack});

    // The later rows test the channel. "anna" on slack finds the one Anna with a user id, while on
    // teams, which sets no condition, it finds both. "zola" gives nothing on imessage because that
    // contact has a Gmail address alone.
    const QList<NameCase> rows = {
        {"accentedAsStored", "Émile", "any", {"emile"}},
        {"accentedLowerCase", "émile", "any", {"emile"}},
        {"accentedUpperCase", "ÉMILE", "any", {"emile"}},
        {"percentIsLiteral", "%", "any", {"percent"}},
        {"percentInside", "0% s", "any", {"percent"}},
        {"underscoreIsLiteral", "_", "any", {"under"}},
        {"underscoreIsNoWildcard", "snake_", "any", {"under"}},
        {"backslashIsLiteral", "\\", "any", {"slash"}},
        {"familyName", "snakes", "any", {"plain"}},
        {"slackNeedsAUserId", "anna", "slack", {"slacker"}},
        {"gmailNeedsAnAddress", "zola", "gmail", {"emile"}},
        {"calendarUsesGmail", "zola", "calendar", {"emile"}},
        {"imessageNeedsAnAddress", "zola", "imessage", {}},
        {"otherChannelsFilterNothing", "anna", "teams", {"noslack", "slacker"}},
    };
    for (const NameCase &row : rows)
        EXPECT_EQ(ids(memory().candidates(QString::fromUtf8(row.query), QString::fromUtf8(row.channel))), row.expected)
            << row.name;
}

TEST_F(ContactMemoryTest, NameIndexFollowsRenamesAddressesAndDeletes)
{
    Contact anna = person("a", "Anna");
    anna.accountKey = QStringLiteral("acct");
    memory().bulkUpsertContacts({anna});
    EXPECT_EQ(ids(memory().candidates("anna", "any")), QStringList({"a"}));

    Contact renamed = anna;
    // "Hanna" still contains "anna", so the checks below ask for "hann", which the old name could
    // not match.
    renamed.displayName = QStringLiteral("Hanna");
    renamed.slackUserId = QStringLiteral("U9");
    memory().bulkUpsertContacts({renamed});
    Contact withoutSlack = renamed;
    withoutSlack.slackUserId.reset(); // an absent address keeps the stored one
    memory().bulkUpsertContacts({withoutSlack});
    // One query tests two things: the new name is indexed, and the Slack id outlived an upsert
    // without it, or the slack channel would have filtered the contact out.
    EXPECT_EQ(ids(memory().candidates("hann", "slack")), QStringList({"a"}));
    EXPECT_EQ(ids(memory().candidates("xyz", "any")), QStringList());

    memory().deleteContacts("acct");
    EXPECT_EQ(ids(memory().candidates("hann", "any")), QStringList());
}

TEST_F(ContactMemoryTest, AnAliasAndANameMatchGiveOneCandidateWithTheAliasCounts)
{
    Contact tamsin = person("t", "Tamsin Ray");
    Contact slackOnly = person("s", "Someone Else");
    memory().bulkUpsertContacts({tamsin, slackOnly});
    memory().recordConfirmation("tamsin", "any", "t", std::nullopt);
    memory().recordConfirmation("tamsin", "any", "t", std::nullopt);
    // An alias leads to its contact on "slack" though it has no Slack id.
    memory().recordConfirmation("boss", "slack", "s", std::nullopt);

    // The query reaches the contact twice, through the alias and through the name. The two must
    // merge into one candidate with the alias's count of 2, not a second entry with no counts.
    const auto found = memory().candidates("Tamsin", "any");
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].confirmCount, 2);
    EXPECT_GT(found[0].firstUsedAt, 0);
    EXPECT_EQ(ids(memory().candidates("boss", "slack")), QStringList({"s"}));
}

TEST_F(ContactMemoryTest, FuzzyMatchesEveryTokenWithinTwoEditsForLongTokensOnly)
{
    Contact john = person("john", "John Smith");
    john.imessageAddress = QStringLiteral("+15550100");
    Contact al = person("al", "Al Green");
    // A near miss on purpose. "al" must not find "alan", as short tokens have to be exact, and
    // "smithee" is two edits from "smith", so the address filter is what keeps this contact out of
    // the imessage row.
    Contact alan = person("alan", "Alan Smithee");
    memory().bulkUpsertContacts({john, al, alan});

    // "jonn" is one edit from "john" and "smth" one from "smith", so both tokens pass. "jon" is
    // also one edit away but too short to be allowed any. "smythexx" is three edits from
    // "smithee", one too many. "a" leaves no token, and that matches nothing rather than
    // everything.
    const QList<NameCase> rows = {
        {"oneEditEachToken", "jonn smth", "any", {"john"}},   {"shortTokenMustBeExact", "jon smith", "any", {}},
        {"twoLetterTokenExact", "al", "any", {"al"}},         {"noTokenOfTwoLetters", "a", "any", {}},
        {"punctuationSplits", "smith-jonn", "any", {"john"}}, {"channelFilters", "smith", "imessage", {"john"}},
        {"threeEditsIsTooMany", "smythexx", "any", {}},
    };
    for (const NameCase &row : rows)
        EXPECT_EQ(ids(memory().fuzzyCandidates(QString::fromUtf8(row.query), QString::fromUtf8(row.channel))),
                  row.expected)
            << row.name;
}

TEST(ContactMemoryRules, TokensAndDistances)
{
    // Splits at punctuation and spaces and drops tokens of one character, so the "j" is gone while
    // "dr" stays.
    EXPECT_EQ(ContactMemory::tokenize(QStringLiteral("dr. j. smith-jones")), QStringList({"dr", "smith", "jones"}));
    EXPECT_EQ(ContactMemory::tokenize(QStringLiteral("émile 東京")), QStringList({"émile", "東京"}));
    // Two replacements, k to s and e to i, and one added g make 3, which is within the limit of 5.
    EXPECT_EQ(ContactMemory::editDistance("kitten", "sitting", 5), 3);
    EXPECT_EQ(ContactMemory::editDistance("kitten", "sitting", 2), 3); // gives up past the limit
    EXPECT_EQ(ContactMemory::editDistance("", "abc", 5), 3);
    // The true distance is 5, but the answer is the limit plus one. A result above the limit says
    // "too far" and is not a distance.
    EXPECT_EQ(ContactMemory::editDistance("abcdef", "a", 2), 3);
    // A character beyond the BMP is one character, not two.
    EXPECT_EQ(ContactMemory::editDistance(QString::fromUcs4(U"\U0001F600abc"), "abc", 1), 1);
    // The same rule inside a word: replacing one character is 1 edit, where counting UTF-16 units
    // would make it 2.
    EXPECT_EQ(ContactMemory::editDistance(QString::fromUcs4(U"ab\U0001F600d"), "abcd", 2), 1);
    // An empty side never matches. Checking all of no tokens would otherwise hold for every
    // contact.
    EXPECT_FALSE(ContactMemory::allQueryTokensMatch({}, {"a"}, 2));
    EXPECT_FALSE(ContactMemory::allQueryTokensMatch({"a"}, {}, 2));
}

// One address lookup; expected is the contact's id, or no value where nothing may be found.
struct AddressCase
{
    const char *name;
    const char *address;
    const char *channel;
    std::optional<QString> expected;
};

TEST_F(ContactMemoryTest, AddressLookups)
{
    Contact phone = person("phone", "Phone");
    // Stored with dots and no country code. The digits 5550109999 are the end of 15550109999, so
    // the two spellings of the number meet.
    phone.imessageAddress = QStringLiteral("555.010.9999");
    Contact shortCode = person("short", "Short");
    // Too short for that comparison by ending: "2345" must not find "12345", while the full code
    // does.
    shortCode.imessageAddress = QStringLiteral("12345");
    Contact mail = person("mail", "Mail");
    // This contact has a different address in each column, so the rows show which one a channel
    // reads: gmail and calendar use the Gmail column, imessage its own.
    mail.imessageAddress = QStringLiteral("me@example.com");
    mail.gmailAddress = QStringLiteral("work@example.com");
    Contact slack = person("slack", "Slack");
    slack.slackUserId = QStringLiteral("U0123ABCD");
    memory().bulkUpsertContacts({phone, shortCode, mail, slack});

    const QList<AddressCase> rows = {
        {"formattedPhone", "+1 (555) 010-9999", "imessage", "phone"},
        {"otherChannelUsesImessage", "+1 (555) 010-9999", "teams", "phone"},
        {"shortCodeExact", "12345", "imessage", "short"},
        {"shortCodeNotSuffix", "2345", "imessage", std::nullopt},
        {"mailExact", "me@example.com", "imessage", "mail"},
        {"mailIsNotFolded", "ME@example.com", "imessage", std::nullopt},
        {"gmailColumn", "work@example.com", "gmail", "mail"},
        {"calendarColumn", "work@example.com", "calendar", "mail"},
        {"slackColumn", "U0123ABCD", "slack", "slack"},
        {"wildcardsAreNotPatterns", "%", "gmail", std::nullopt},
    };
    for (const AddressCase &row : rows) {
        const auto found = memory().contactByAddress(QString::fromUtf8(row.address), QString::fromUtf8(row.channel));
        EXPECT_EQ(found ? std::optional<QString>(found->id) : std::nullopt, row.expected) << row.name;
    }
}

TEST_F(ContactMemoryTest, SlackLookups)
{
    Contact anna = person("a", "Anna");
    anna.slackUserId = QStringLiteral("U1");
    anna.slackTeamId = QStringLiteral("T1");
    Contact emile = person("e", "Émile");
    emile.slackUserId = QStringLiteral("U2");
    emile.slackTeamId = QStringLiteral("T1");
    memory().bulkUpsertContacts({anna, emile});

    // Blank text is trimmed to nothing and finds nobody. In the next lines the name is trimmed and
    // folded, accented letters included.
    EXPECT_EQ(memory().slackUserId(QStringLiteral("  "), "T1"), std::nullopt);
    EXPECT_EQ(memory().slackUserId(QStringLiteral(" ANNA "), "T1"), QStringLiteral("U1"));
    EXPECT_EQ(memory().slackUserId(QStringLiteral("ÉMILE"), "T1"), QStringLiteral("U2"));
    EXPECT_EQ(memory().slackUserId(QStringLiteral("Anna"), "T2"), std::nullopt);
    // An empty team does not stand for any team: the name lookup needs one to match.
    EXPECT_EQ(memory().slackUserId(QStringLiteral("Anna"), QString()), std::nullopt);
    EXPECT_EQ(memory().slackTeamId(QStringLiteral(" U1 ")), QStringLiteral("T1"));
    EXPECT_EQ(memory().slackTeamId(QStringLiteral(" ")), std::nullopt);
    // With no team to compare, the id passes although U9 is not stored. U1 is refused further down
    // because its stored team, T1, differs from T2.
    EXPECT_TRUE(memory().slackIdBelongsToTeam("U9", QString()));
    EXPECT_TRUE(memory().slackIdBelongsToTeam("U9", std::nullopt));
    EXPECT_TRUE(memory().slackIdBelongsToTeam("U1", QStringLiteral("T1")));
    EXPECT_FALSE(memory().slackIdBelongsToTeam("U1", QStringLiteral("T2")));
}

TEST_F(ContactMemoryTest, SlackDirectoryRanksByCountsAndRecentUse)
{
    Contact recent = person("r", "Recent");
    recent.slackUserId = QStringLiteral("U1");
    recent.slackTeamId = QStringLiteral("T1");
    Contact stale = person("s", "Stale");
    stale.slackUserId = QStringLiteral("U2");
    stale.slackTeamId = QStringLiteral("T2");
    Contact bot = person("b", "Bot");
    bot.slackUserId = QStringLiteral("USLACKBOT");
    bot.category = QStringLiteral("bot");
    memory().bulkUpsertContacts({recent, stale, bot});
    for (const char *id : {"r", "s"}) {
        // The confirmations go to query "x" and the rejection to "y". They sit in separate alias
        // rows, so the rank has to add up a contact's rows.
        for (int i = 0; i < 3; ++i)
            memory().recordConfirmation("x", "slack", id, std::nullopt);
        memory().recordRejection("y", "slack", id);
    }
    // The alias rows must be in the file before their times are changed from outside.
    memory().waitUntilIdle();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    RawDatabase db(path());
    // Moves the last use into the past directly in the table, as the store stamps its own writes
    // with the present: 10 days back for one contact, 31 for the other.
    db.exec(QStringLiteral("UPDATE contact_aliases SET last_used_at = %1 WHERE contact_id = 'r';")
                .arg(now - 10 * 86400)
                .toUtf8()
                .constData());
    db.exec(QStringLiteral("UPDATE contact_aliases SET last_used_at = %1 WHERE contact_id = 's';")
                .arg(now - 31 * 86400)
                .toUtf8()
                .constData());

    QHash<QString, SlackDirectoryEntry> byId;
    // Keyed by user id, so the checks do not depend on the order in which the directory lists its
    // entries.
    for (const SlackDirectoryEntry &entry : memory().slackDirectory(QDateTime::currentDateTimeUtc(), std::nullopt))
        byId.insert(entry.userId, entry);
    ASSERT_EQ(byId.size(), 3);
    // Both contacts have three confirmations and one rejection, so the difference of 1.0 comes
    // from the age of their last use. The 2.0 of the older one agrees with three less one.
    EXPECT_DOUBLE_EQ(byId["U1"].rank, 3.0);
    EXPECT_DOUBLE_EQ(byId["U2"].rank, 2.0);
    EXPECT_TRUE(byId["USLACKBOT"].isBot);
    EXPECT_FALSE(byId["U1"].isBot);
    EXPECT_EQ(memory().slackDirectory(QDateTime::currentDateTimeUtc(), QStringLiteral("T2")).size(), 1);
}

TEST(ContactMemoryRules, QualifiedIds)
{
    EXPECT_EQ(ContactMemory::qualifiedId("google", QStringLiteral("k1"), "people/c12"), "google:k1:people/c12");
    EXPECT_EQ(ContactMemory::qualifiedId("slack", std::nullopt, "U1"), "slack:U1");
    // An empty account key counts as absent, so the id is "slack:U1" and not "slack::U1".
    EXPECT_EQ(ContactMemory::qualifiedId("slack", QString(), "U1"), "slack:U1");
}

TEST_F(ContactMemoryTest, AFileThatCannotOpenGivesEmptyReadsAndIgnoresWrites)
{
    // SQLite creates a missing file but not missing folders, so this open fails. The store is put
    // in place before the first call to memory(), which would have made a working one.
    store = std::make_unique<ContactMemory>(dir.filePath(QStringLiteral("missing/folder/contacts.sqlite")));
    memory().bulkUpsertContacts({person("a", "A")});
    EXPECT_EQ(memory().allStoredContacts(), QList<Contact>());
    EXPECT_EQ(memory().candidates("a", "any"), QList<ContactMemory::Candidate>());
    // With no stored team to contradict it, the id passes, as it does for an unknown contact.
    EXPECT_TRUE(memory().slackIdBelongsToTeam("U1", QStringLiteral("T1")));
    // Version 0 sets this store apart from an empty one that works, which reports 5; the other
    // reads look the same for both.
    EXPECT_EQ(memory().schemaVersion(), 0);
}

} // namespace

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// A contact memory damaged three ways: it goes aside whole, a new one takes its place and works, and
// the person is told which file.
TEST(ContactMemoryDamage, ADamagedDatabaseGoesAsideAndANewOneStarts)
{
    // Each row maps the sound file's bytes to damaged ones. The cut changes the size, while the
    // other two keep it and reach the header as well.
    const struct
    {
        const char *name;
        std::function<QByteArray(const QByteArray &)> damage;
    } rows[] = {
        {"cut to half", [](const QByteArray &b) { return b.left(b.size() / 2); }},
        {"zero-filled", [](const QByteArray &b) { return QByteArray(b.size(), '\0'); }},
        {"garbled",
         [](const QByteArray &b) {
             QByteArray garbled = b;
             for (qsizetype i = 0; i < garbled.size(); i += 3)
                 garbled[i] = char(garbled[i] ^ 0x5A);
             return garbled;
         }},
    };
    for (const auto &row : rows) {
        StorageHealth health;
        SharedInstance<StorageHealth>::ScopedOverride installed(&health);
        test::TempDir dir;
        const QString path = dir.filePath(QStringLiteral("contacts.sqlite"));
        {
            ContactMemory memory(path);
            QList<Contact> many;
            // Two hundred rows spread the database over several pages, so a cut at half the size
            // goes through content.
            for (int i = 0; i < 200; ++i)
                many.append(person(QStringLiteral("c%1").arg(i), QStringLiteral("Person %1").arg(i)));
            memory.bulkUpsertContacts(many);
            memory.waitUntilIdle();
        }
        {
            RawDatabase raw(path);
            // Recent rows may still sit in the write-ahead log. The checkpoint moves them into the
            // main file, so the damage below falls on the real content.
            ASSERT_TRUE(raw.exec("PRAGMA wal_checkpoint(TRUNCATE);")) << row.name;
        }
        // A log left beside the file could be replayed over the damaged pages and mend them, so
        // both side files go before the damage is written.
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        const QByteArray damaged = row.damage(bytesOf(path));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << row.name;
            file.write(damaged);
        }

        ContactMemory reopened(path);
        // Written without any step of repair by the caller: the store has to set the damaged file
        // aside and start a new one by itself.
        reopened.bulkUpsertContacts({person(QStringLiteral("new"), QStringLiteral("New Person"))});
        reopened.waitUntilIdle();
        EXPECT_TRUE(reopened.contactById(QStringLiteral("new"))) << row.name;
        const QList<DamagedFile> told = health.damagedFiles();
        ASSERT_EQ(told.size(), 1) << row.name;
        EXPECT_EQ(told.first().path, path) << row.name;
        // Compared byte for byte, so the file that went aside was moved and not rewritten or
        // mended.
        EXPECT_EQ(bytesOf(told.first().movedTo), damaged) << row.name;
    }
}

namespace {

// A coroutine that hands its result to the caller's variable. The rows come by value because they
// must live across the suspension; the memory and the outcome are references and have to outlive
// the task.
QCoro::Task<void> storeInto(ContactMemory &memory, QList<Contact> rows,
                            std::optional<ContactMemory::WriteOutcome> &outcome)
{
    // Runs once the store has finished with the batch, so an empty outcome means that it is still
    // waiting.
    outcome = co_await memory.storeContacts(std::move(rows));
}

} // namespace

// Another program holds the file as the memory opens it (a rollback journal in an exclusive
// transaction: not even the check of its pages gets through). That is no damage: the file stays where
// it is with its rows, nobody is told of a damaged file, and a batch written meanwhile lands once the
// file is free.
TEST(ContactMemoryDamage, AFileAnotherProgramHoldsAtTheOpenIsNotTakenForDamaged)
{
    StorageHealth health;
    SharedInstance<StorageHealth>::ScopedOverride installed(&health);
    test::ManualClock clock;
    test::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("contacts.sqlite"));
    {
        // Confined to a scope because SQLite cannot take a file out of write-ahead logging while
        // another connection has it open, which the journal switch below does.
        ContactMemory first(path);
        first.bulkUpsertContacts({person(QStringLiteral("a"), QStringLiteral("Anna"))});
    }
    RawDatabase other(path);
    ASSERT_TRUE(other.exec("PRAGMA journal_mode=DELETE;"));
    ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE;"));

    // The wait for the lock is real time and kept to 20 ms. The pause between attempts runs on the
    // manual clock, so the test decides when the next attempt comes.
    ContactMemory memory(path, {std::chrono::milliseconds(20), &clock});
    std::optional<ContactMemory::WriteOutcome> outcome;
    QCoro::Task<void> store = storeInto(memory, {person(QStringLiteral("b"), QStringLiteral("Bram"))}, outcome);
    // One sleeper on the clock means that the first attempt was kept out and the batch now waits
    // for its second. The checks that follow look at exactly this moment.
    ASSERT_TRUE(test::processEventsUntil([&] { return clock.pendingSleeps() == 1; }));
    EXPECT_FALSE(outcome);
    EXPECT_TRUE(health.damagedFiles().isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.damaged-*")}, QDir::Files), QStringList());

    ASSERT_TRUE(other.exec("COMMIT;"));
    // Advances by the pause before attempt 2, after the lock is released. The other way round, the
    // second attempt would meet the lock again and a longer wait might follow.
    clock.advance(ContactLockRetryPolicy::delayBefore(2));
    ASSERT_TRUE(test::processEventsUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome->kind, ContactMemory::WriteOutcome::Kind::stored);
    // Written before the lock, so finding it shows that the original file is still in use and was
    // not replaced by a new one.
    EXPECT_TRUE(memory.contactById(QStringLiteral("a")));
    EXPECT_TRUE(memory.contactById(QStringLiteral("b")));
    EXPECT_TRUE(health.damagedFiles().isEmpty());
}

// Another program holds the write lock (reads still pass, in the journal this memory keeps). A batch
// it keeps out is tried again later rather than sitting out the lock's wait on the memory's thread:
// a read made right after it, as the main thread makes them, is answered now, not once the wait ends.
TEST(ContactMemoryLocked, AReadBehindABatchKeptOutIsNotHeldForTheLockWait)
{
    test::ManualClock clock;
    test::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("contacts.sqlite"));
    // A minute for the lock's wait makes the two outcomes easy to tell apart: a read that had to
    // sit it out could not come in under the 30 seconds checked below.
    ContactMemory memory(path, {std::chrono::minutes(1), &clock});
    memory.bulkUpsertContacts({person(QStringLiteral("a"), QStringLiteral("Anna"))});
    // The first row must be stored before the lock is taken, or the read below would have nothing
    // to find.
    memory.waitUntilIdle();
    RawDatabase other(path);
    ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE;"));

    memory.bulkUpsertContacts({person(QStringLiteral("b"), QStringLiteral("Bram"))});
    QElapsedTimer waited;
    waited.start();
    EXPECT_TRUE(memory.contactById(QStringLiteral("a")));
    // Far below the minute the lock's wait would take.
    EXPECT_LT(waited.elapsed(), 30'000);
    // Shows that the lock did keep the second batch out, so the quick read above went ahead of a
    // batch still waiting and not behind one that had landed.
    EXPECT_FALSE(memory.contactById(QStringLiteral("b")));
    ASSERT_TRUE(other.exec("COMMIT;"));
}
