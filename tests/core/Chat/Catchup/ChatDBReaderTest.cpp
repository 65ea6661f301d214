#include "core/Chat/Catchup/ChatDBReader.h"

#include "tests/support/ManualClock.h"
#include "tests/support/MessagesDatabaseFixture.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/TypedstreamBlob.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace quillstead {
namespace {

using test::MessagesDatabaseFixture;
using Message = MessagesDatabaseFixture::Message;

class ChatDBReaderTest : public ::testing::Test
{
protected:
    test::ScopedManualClock clock;
    test::TempDir dir;
    QString path = dir.filePath(QStringLiteral("chat.db"));
    QDateTime now = clock.clock.now();

    QDateTime minutesAgo(int minutes) const { return now.addSecs(-60 * minutes); }
    static Message text(qint64 chat, const QDateTime &at, const QString &body, bool fromMe = false)
    {
        return {chat, 0, at, body, std::nullopt, fromMe, std::nullopt};
    }
};

TEST_F(ChatDBReaderTest, FindsTheUnansweredOneToOneChats)
{
    {
        MessagesDatabaseFixture db(path);
        // Three texts after my reply: one candidate with a burst of three.
        const qint64 ann = db.addConversation(QStringLiteral("+15550001"));
        db.addMessage(text(ann, minutesAgo(60), QStringLiteral("lunch?"), true));
        db.addMessage(text(ann, minutesAgo(50), QStringLiteral("hey")));
        db.addMessage(text(ann, minutesAgo(40), QStringLiteral("are you")));
        db.addMessage(text(ann, minutesAgo(30), QStringLiteral("around?")));
        // My tapback on their last message answers it.
        const qint64 bob = db.addConversation(QStringLiteral("bob@example.com"));
        db.addMessage(text(bob, minutesAgo(20), QStringLiteral("see this")));
        db.addMessage({bob, 0, minutesAgo(10), QStringLiteral("Liked"), std::nullopt, true, 2000});
        // Their own reaction after their text keeps it unanswered; the text only in an archived body.
        const qint64 cy = db.addConversation(QStringLiteral("+15550003"));
        db.addMessage({cy, 0, minutesAgo(25), std::nullopt, test::typedstreamBlob("call me"), false, std::nullopt});
        db.addMessage({cy, 0, minutesAgo(5), QStringLiteral("Loved"), std::nullopt, false, 2001});
        // A group chat never counts.
        const qint64 dee = db.addHandle(QStringLiteral("+15550004"));
        const qint64 eve = db.addHandle(QStringLiteral("+15550005"));
        const qint64 group = db.addChat({dee, eve});
        db.addMessage({group, dee, minutesAgo(3), QStringLiteral("anyone?"), std::nullopt, false, std::nullopt});
        // Older than the window.
        const qint64 old = db.addConversation(QStringLiteral("+15550006"));
        db.addMessage(text(old, now.addDays(-6), QStringLiteral("long ago")));
        // A photo without text.
        const qint64 pic = db.addConversation(QStringLiteral("+15550007"));
        db.addMessage({pic, 0, minutesAgo(15), std::nullopt, std::nullopt, false, std::nullopt});
    }
    const QList<IMessageCandidate> found = ChatDBReader(path).unansweredInboundCandidates(5.0, 20, 6, 6);
    QStringList summary;
    for (const IMessageCandidate &candidate : found)
        summary.append(candidate.handle + QLatin1Char('=') + QString(candidate.inbound).replace(u'\n', u'/'));
    EXPECT_EQ(summary,
              (QStringList{QStringLiteral("+15550007=[sent an attachment]"), QStringLiteral("+15550003=call me"),
                           QStringLiteral("+15550001=hey/are you/around?")}));
    ASSERT_EQ(found.size(), 3);
    const IMessageCandidate &ann = found[2];
    EXPECT_EQ(ann.threadContext, QStringLiteral("Me: lunch?\nThem: hey\nThem: are you\nThem: around?"));
    EXPECT_EQ(ann.toneExemplars, QStringList{QStringLiteral("lunch?")});
    ASSERT_EQ(ann.contextMessages.size(), 1);
    EXPECT_TRUE(ann.earlierCursor);
    EXPECT_FALSE(ann.earlierHasMore);
    EXPECT_EQ(ann.lastAt, minutesAgo(30));
}

TEST_F(ChatDBReaderTest, PagesAChatSyncedOutOfOrderWithEveryMessageOnce)
{
    qint64 chat = 0;
    qint64 newest = 0;
    {
        MessagesDatabaseFixture db(path);
        chat = db.addConversation(QStringLiteral("+15550001"));
        // Rows written in an order unlike their dates (an older history synced in late), some with
        // equal dates, some blank.
        QList<int> minutes;
        for (int i = 0; i < 90; ++i)
            minutes.append((i * 37) % 90);
        for (int i = 0; i < 90; ++i) {
            const int m = minutes[i] - minutes[i] % 2; // pairs share a date
            const QString body = i % 11 == 0 ? QStringLiteral("  ") : QStringLiteral("m%1").arg(i);
            db.addMessage(text(chat, minutesAgo(200 - m), body, i % 3 == 0));
        }
        newest = db.addMessage(text(chat, minutesAgo(1), QStringLiteral("newest")));
    }
    const QByteArray before = [&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }();
    const QDateTime modified = QFileInfo(path).lastModified();

    const ChatDBReader reader(path);
    QStringList seen;
    std::optional<QString> cursor = QStringLiteral("%1:%2").arg(chat).arg(newest);
    for (int page = 0; page < 100 && cursor; ++page) {
        const CatchupEarlierPage got = reader.earlierContextPage(*cursor, QStringLiteral("Ann"));
        QStringList texts;
        for (const CatchupContextMessage &message : got.messages) {
            texts.append(message.text);
            EXPECT_EQ(message.sender, message.fromMe ? QString() : QStringLiteral("Ann"));
        }
        seen = texts + seen;
        if (!got.hasMore)
            break;
        cursor = got.cursor;
    }
    // Every non-blank message but the newest, each once.
    EXPECT_EQ(seen.size(), 90 - 9);
    EXPECT_EQ(QSet<QString>(seen.begin(), seen.end()).size(), seen.size());

    QFile after(path);
    after.open(QIODevice::ReadOnly);
    EXPECT_EQ(QCryptographicHash::hash(after.readAll(), QCryptographicHash::Sha256), before);
    EXPECT_EQ(QFileInfo(path).lastModified(), modified);
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));
}

TEST_F(ChatDBReaderTest, CursorsThatDoNotParseGiveAnEmptyPage)
{
    {
        MessagesDatabaseFixture db(path);
    }
    for (const char *cursor : {"abc", "12:", "12:34:56", "", "1:x"})
        EXPECT_EQ(ChatDBReader(path).earlierContextPage(QString::fromLatin1(cursor), QStringLiteral("A")),
                  CatchupEarlierPage{})
            << cursor;
    EXPECT_EQ(IMessageCatchup::parseEarlierCursor(QStringLiteral("12::34")), std::pair(qint64(12), qint64(34)));
}

TEST_F(ChatDBReaderTest, DamagedDatabasesGiveTheirErrorOrFewerRows)
{
    using Kind = ChatDBReader::ReadError::Kind;
    struct Row
    {
        const char *name;
        std::function<void(const QString &)> make;
        std::optional<Kind> error; // none: an answer, maybe with fewer rows
        qsizetype candidates = 0;
    };
    const auto fixtureWith = [this](const std::function<void(sqlite3 *)> &damage) {
        return [this, damage](const QString &file) {
            {
                MessagesDatabaseFixture db(file);
                const qint64 chat = db.addConversation(QStringLiteral("+1555"));
                db.addMessage(text(chat, minutesAgo(5), QStringLiteral("hi")));
            }
            sqlite3 *raw = nullptr;
            sqlite3_open(QFile::encodeName(file).constData(), &raw);
            damage(raw);
            sqlite3_close(raw);
        };
    };
    const std::vector<Row> rows = {
        {"missing file", [](const QString &) {}, Kind::fullDiskAccessRequired},
        {"not a database",
         [](const QString &file) {
             QFile f(file);
             f.open(QIODevice::WriteOnly);
             f.write(QByteArray(4096, 'x'));
         },
         Kind::sqliteStepFailed},
        {"table missing",
         fixtureWith([](sqlite3 *db) { sqlite3_exec(db, "DROP TABLE chat_handle_join", nullptr, nullptr, nullptr); }),
         Kind::sqliteStepFailed},
        {"empty handle",
         fixtureWith([](sqlite3 *db) { sqlite3_exec(db, "UPDATE handle SET id = ''", nullptr, nullptr, nullptr); }),
         std::nullopt, 0},
        {"join to a missing handle", fixtureWith([](sqlite3 *db) {
             sqlite3_exec(db, "UPDATE chat_handle_join SET handle_id = 9999", nullptr, nullptr, nullptr);
         }),
         std::nullopt, 0},
        {"NULL date and text", fixtureWith([](sqlite3 *db) {
             sqlite3_exec(db, "UPDATE message SET date = NULL, text = NULL", nullptr, nullptr, nullptr);
         }),
         std::nullopt, 0},
        {"a 50 MB body beside the text", fixtureWith([](sqlite3 *db) {
             sqlite3_exec(db, "UPDATE message SET attributedBody = zeroblob(50000000)", nullptr, nullptr, nullptr);
         }),
         std::nullopt, 1},
    };
    for (const Row &row : rows) {
        const QString file = dir.filePath(QString::fromLatin1(row.name).replace(u' ', u'_') + QStringLiteral(".db"));
        row.make(file);
        try {
            const QList<IMessageCandidate> found = ChatDBReader(file).unansweredInboundCandidates(5.0, 20, 6, 6);
            EXPECT_FALSE(row.error) << row.name;
            EXPECT_EQ(found.size(), row.candidates) << row.name;
        } catch (const ChatDBReader::ReadError &error) {
            EXPECT_EQ(std::optional(error.kind()), row.error) << row.name << ": " << qPrintable(error.description());
        }
    }

    // A writer's lock: the read ends at once instead of waiting, with the rows it had (none).
    const QString locked = dir.filePath(QStringLiteral("locked.db"));
    fixtureWith([](sqlite3 *) {})(locked);
    sqlite3 *writer = nullptr;
    sqlite3_open(QFile::encodeName(locked).constData(), &writer);
    sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    try {
        EXPECT_LE(ChatDBReader(locked).unansweredInboundCandidates(5.0, 20, 6, 6).size(), 0);
    } catch (const ChatDBReader::ReadError &error) {
        EXPECT_NE(error.kind(), Kind::fullDiskAccessRequired) << qPrintable(error.description());
    }
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);

    EXPECT_EQ(ChatDBReader::ReadError(Kind::fullDiskAccessRequired).description(),
              QStringLiteral("Ondi can't read a Messages database on this computer."));
    EXPECT_EQ(ChatDBReader::appleEpochNs(1e300), std::numeric_limits<qint64>::min());
    EXPECT_EQ(ChatDBReader::appleEpochNs(-1e300), std::numeric_limits<qint64>::max());
}

TEST(IMessageCatchup, BurstAndContextTable)
{
    using IMessageCatchup::Recent;
    const auto them
        = [](const char *t) { return std::pair<bool, std::optional<QString>>(false, QString::fromLatin1(t)); };
    const auto me = [](const char *t) { return std::pair<bool, std::optional<QString>>(true, QString::fromLatin1(t)); };
    const Recent five{me("ok"), them("1"), them("2"), them(""), them("3"), them("4"), them("5")};
    EXPECT_EQ(IMessageCatchup::trailingInboundBurst(five, 4), QStringLiteral("2\n3\n4\n5"));
    const QList<IMessageContextLine> before = IMessageCatchup::contextBefore(five, QList<qint64>{10, 11}, 4, 12);
    EXPECT_EQ(before, (QList<IMessageContextLine>{{true, QStringLiteral("ok"), 10}, {false, QStringLiteral("1"), 11}}));
    EXPECT_EQ(IMessageCatchup::trailingInboundBurst(Recent{them("a"), me("b")}, 4), std::nullopt);
    EXPECT_EQ(IMessageCatchup::contextBefore(five, std::nullopt, 4, 1),
              (QList<IMessageContextLine>{{false, QStringLiteral("1"), std::nullopt}}));
}

} // namespace
} // namespace quillstead
