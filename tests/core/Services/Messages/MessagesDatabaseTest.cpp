#include "core/Services/Messages/MessagesDatabase.h"
#include "core/Services/Config/AppConfig.h"

#include "tests/support/MessagesDatabaseFixture.h"
#include "tests/support/TempFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimeZone>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace quillstead;
using quillstead::test::MessagesDatabaseFixture;

TEST(MessagesDatabase, PathIsTheConfiguredOneElseTheHomeLibrary)
{
    const QString home = QDir::homePath() + QStringLiteral("/Library/Messages/chat.db");
    const struct
    {
        const char *name;
        QHash<QString, QString> environment;
        QString expected;
    } rows[] = {
        {"unset", {}, home},
        {"configured",
         {{QStringLiteral("MESSAGES_DATABASE_PATH"), QStringLiteral("/tmp/x/chat.db")}},
         QStringLiteral("/tmp/x/chat.db")},
        {"trimmed",
         {{QStringLiteral("MESSAGES_DATABASE_PATH"), QStringLiteral("  /tmp/y.db\n")}},
         QStringLiteral("/tmp/y.db")},
        {"blank", {{QStringLiteral("MESSAGES_DATABASE_PATH"), QStringLiteral("  ")}}, home},
        {"placeholder", {{QStringLiteral("MESSAGES_DATABASE_PATH"), QStringLiteral("REPLACE_ME")}}, home},
    };
    for (const auto &row : rows) {
        const AppConfig config(row.environment, QString(), {});
        EXPECT_EQ(MessagesDatabase::path(config), row.expected) << row.name;
    }
}

TEST(MessagesDatabase, DatesCountNanosecondsSince2001)
{
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(MessagesDatabase::dateValue(reference), 0);
    EXPECT_EQ(MessagesDatabase::dateValue(reference.addSecs(1)), 1'000'000'000);
    const QDateTime moment(QDate(2026, 12, 17), QTime(9, 30, 15, 250), Qt::UTC);
    EXPECT_EQ(MessagesDatabase::dateValue(moment),
              (moment.toSecsSinceEpoch() - 978'307'200) * 1'000'000'000 + 250'000'000);
    EXPECT_EQ(MessagesDatabase::moment(MessagesDatabase::dateValue(moment)), moment);
    EXPECT_EQ(MessagesDatabase::moment(-1'000'000'000), reference.addSecs(-1));
}

namespace {

qint64 countRows(MessagesDatabaseConnection &db, const char *sql)
{
    auto statement = db.prepare(sql);
    return statement && statement->next() ? statement->integer(0) : -1;
}

} // namespace

TEST(MessagesDatabase, FixtureWritesTheTablesAReaderJoins)
{
    test::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("chat.db"));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    {
        MessagesDatabaseFixture fixture(path);
        ASSERT_TRUE(fixture.isOpen());
        const qint64 chat = fixture.addConversation(QStringLiteral("+1 (555) 010-9999"));
        fixture.addMessage({.chat = chat, .at = now, .text = QStringLiteral("hi"), .fromMe = true});
        fixture.addMessage(
            {.chat = chat, .at = now.addSecs(-5), .attributedBody = QByteArray("\x04\x0bstreamtyped", 13)});
    }
    auto db = MessagesDatabaseConnection::open(path);
    ASSERT_TRUE(db);
    auto rows = db->prepare("SELECT h.id, m.text, m.is_from_me, m.date, length(m.attributedBody) FROM handle h"
                            " JOIN chat_handle_join chj ON chj.handle_id = h.ROWID"
                            " JOIN chat_message_join cmj ON cmj.chat_id = chj.chat_id"
                            " JOIN message m ON m.ROWID = cmj.message_id AND m.handle_id = h.ROWID"
                            " ORDER BY m.date DESC;");
    ASSERT_TRUE(rows);
    ASSERT_TRUE(rows->next());
    EXPECT_EQ(rows->text(0), QStringLiteral("+1 (555) 010-9999"));
    EXPECT_EQ(rows->text(1), QStringLiteral("hi"));
    EXPECT_EQ(rows->integer(2), 1);
    EXPECT_EQ(MessagesDatabase::moment(rows->integer(3)).toMSecsSinceEpoch(), now.toMSecsSinceEpoch());
    ASSERT_TRUE(rows->next());
    EXPECT_EQ(rows->text(1), std::nullopt);
    EXPECT_EQ(rows->integer(4), 13);
    EXPECT_FALSE(rows->next());
}

TEST(MessagesDatabase, OpeningNeverCreatesTheFile)
{
    test::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("missing.db"));
    int rc = SQLITE_OK;
    EXPECT_FALSE(MessagesDatabaseConnection::open(path, &rc));
    EXPECT_NE(rc, SQLITE_OK);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(MessagesDatabase::isReadable(path));
    // A URI name is a plain (missing) file name, not an instruction.
    EXPECT_FALSE(MessagesDatabaseConnection::open(QStringLiteral("file:") + path + QStringLiteral("?mode=rwc")));
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(MessagesDatabase, AConnectionOnlyReads)
{
    test::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("chat.db"));
    {
        MessagesDatabaseFixture fixture(path);
        fixture.addConversation(QStringLiteral("a@example.com"));
    }
    ASSERT_TRUE(MessagesDatabase::isReadable(path));
    auto db = MessagesDatabaseConnection::open(path);
    ASSERT_TRUE(db);
    const char *refused[] = {
        "INSERT INTO handle (id) VALUES ('x');", "DELETE FROM handle;",
        "UPDATE handle SET id = 'y';",           "CREATE TABLE t (a);",
        "ATTACH DATABASE ':memory:' AS other;",  "PRAGMA journal_mode = DELETE;",
        "PRAGMA writable_schema = ON;",
    };
    for (const char *sql : refused)
        EXPECT_FALSE(db->prepare(sql)) << sql;
    EXPECT_EQ(countRows(*db, "SELECT COUNT(*) FROM handle;"), 1);
}

TEST(MessagesDatabase, ALockedDatabaseEndsTheReadAtOnce)
{
    test::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("chat.db"));
    {
        MessagesDatabaseFixture fixture(path);
        fixture.addConversation(QStringLiteral("a@example.com"));
    }
    sqlite3 *writer = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &writer, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);

    auto db = MessagesDatabaseConnection::open(path);
    ASSERT_TRUE(db);
    QElapsedTimer timer;
    timer.start();
    auto statement = db->prepare("SELECT id FROM handle;");
    if (statement) {
        EXPECT_FALSE(statement->next());
        EXPECT_EQ(statement->lastResult(), SQLITE_BUSY);
    }
    // Not a measure of speed: a read that waited for the lock at all would sit out a busy timeout of
    // seconds, which no load makes of a read that does not.
    EXPECT_LT(timer.elapsed(), 2000);
    sqlite3_exec(writer, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
}
