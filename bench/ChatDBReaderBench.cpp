// The Messages scan on a database of 100,000 messages: 4,000 chats of 25 (one in ten a group chat,
// reactions, bodies only in archived form, rows written in an order unlike their dates). Floor: a
// plain SELECT stepping the same message rows and reading the same columns, in the same run.
#include "core/Chat/Catchup/ChatDBReader.h"

#include "core/Services/Messages/MessagesDatabase.h"
#include "tests/support/MessagesDatabaseFixture.h"
#include "tests/support/TypedstreamBlob.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace quillstead;

namespace {

struct ScanFixture
{
    // Fills the database in the constructor's body, when dir already exists because members are
    // initialised first. The writing fixture is a local, so it is gone before a benchmark opens
    // the file.
    ScanFixture()
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        test::MessagesDatabaseFixture db(path());
        int written = 0;
        for (int chat = 0; chat < 4'000; ++chat) {
            qint64 id = 0;
            // Chats 0, 10, 20 and so on get two handles: 400 group chats against 3,600 with one.
            if (chat % 10 == 0) {
                const qint64 a = db.addHandle(QStringLiteral("+1555%1").arg(chat));
                const qint64 b = db.addHandle(QStringLiteral("+1666%1").arg(chat));
                id = db.addChat({a, b});
            } else {
                id = db.addConversation(QStringLiteral("+1777%1").arg(chat));
            }
            // Since 7 and 25 share no factor, (25 - i) * 7 % 25 gives each minute from 0 to 24
            // once per chat: i = 0, 1, 2, 3 give 0, 18, 11, 4. The chat number is taken off in
            // seconds, so message 1 of chat 3 lies 18 * 60 + 3 = 1,083 seconds before now.
            for (int i = 0; i < 25; ++i, ++written) {
                // Dates run against the order of writing within each chat.
                const QDateTime at = now.addSecs(-60 * ((25 - i) * 7 % 25) - chat);
                test::MessagesDatabaseFixture::Message message{id,           0,          at,          std::nullopt,
                                                               std::nullopt, i % 4 == 1, std::nullopt};
                const QString text = QStringLiteral("message %1 in chat %2").arg(i).arg(chat);
                // Five rows of each chat (i = 0, 5, 10, 15, 20) have only the archived body, with
                // no plain text beside it.
                if (i % 5 == 0)
                    message.attributedBody = test::typedstreamBlob(text.toUtf8());
                else
                    message.text = text;
                // Holds for i = 8 and i = 17, so two rows per chat are reactions.
                if (i % 9 == 8)
                    message.associatedType = 2000;
                db.addMessage(message);
            }
        }
    }
    QString path() const { return dir.filePath(QStringLiteral("chat.db")); }
    QTemporaryDir dir;
};

const ScanFixture &fixture()
{
    // Built on the first call and kept until the program exits, when the temporary folder is
    // removed with it.
    static const ScanFixture made;
    return made;
}

void BM_ChatDBReaderCandidates(benchmark::State &state)
{
    // Asking for the path here builds the database before the clock starts.
    const ChatDBReader reader(fixture().path());
    qsizetype found = 0;
    for (auto _ : state) {
        const QList<IMessageCandidate> candidates = reader.unansweredInboundCandidates(36'500.0, 20, 6, 6);
        found = candidates.size();
        benchmark::DoNotOptimize(candidates);
    }
    // The count from the last iteration, shown beside the time so that a scan which suddenly finds
    // fewer candidates is noticed.
    state.counters["candidates"] = double(found);
}
BENCHMARK(BM_ChatDBReaderCandidates)->Unit(benchmark::kMillisecond);

void BM_ChatDBReaderFloorPlainSelect(benchmark::State &state)
{
    for (auto _ : state) {
        // Opening and preparing are part of each iteration. The statement is declared after the
        // connection and so is destroyed before it.
        std::unique_ptr<MessagesDatabaseConnection> db = MessagesDatabaseConnection::open(fixture().path());
        std::optional<MessagesStatement> statement
            = db->prepare("SELECT m.ROWID, m.date, m.is_from_me, m.text, m.attributedBody FROM message m");
        // Adding up the column values forces them to be read; a null text counts as length 0.
        qint64 sum = 0;
        while (statement->next())
            sum += statement->integer(1) + statement->text(3).value_or(QString()).size() + statement->blob(4).size();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ChatDBReaderFloorPlainSelect)->Unit(benchmark::kMillisecond);

} // namespace
