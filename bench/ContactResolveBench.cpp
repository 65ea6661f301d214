// Resolving a name among the contact memory's rows, warm (the database open, aliases learned, the
// iMessage recency set read), against the floor of one plain scan that reads the id and the three
// names of every row of the same file in the same run. The budget: at most 2 ms and 3× the floor at
// 10,000 contacts; the 1,000-contact rows show the cost growing with the table. The fuzzy fallback
// (no exact match) is reported at 10,000 too.

#include "core/Services/Async/Clock.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Contacts/ContactMemory.h"
#include "core/Services/Contacts/ContactResolverImpl.h"
#include "core/Services/Contacts/DisambiguationCenter.h"
#include "core/Services/Contacts/IMessageRecency.h"
#include "tests/support/MessagesDatabaseFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <map>
#include <memory>

using namespace quillstead;

namespace {

// Time stands still, so the recency set stays warm however long a run takes.
class FrozenClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime(QDate(2026, 12, 17), QTime(12, 0), Qt::UTC); }
    qint64 monotonicMs() const override { return 1'000'000; }
    QCoro::Task<bool> sleep(std::chrono::milliseconds, CancellationToken) override { co_return true; }
};

const char *const givenNames[] = {"Ada", "Bram", "Cleo", "Dov", "Esme", "Finn", "Greta", "Hugo", "Ines", "Jonas"};
const char *const familyNames[]
    = {"Alder", "Birch", "Cedar", "Dune", "Elm", "Fjord", "Glen", "Heath", "Isle", "Juniper"};

QString phoneOf(int i)
{
    return QStringLiteral("+1 (555) %1-%2").arg(100 + i / 10000, 3, 10, QChar('0')).arg(i % 10000, 4, 10, QChar('0'));
}

// `count` contacts of which exactly three are named Tamsin; 200 learned aliases on other names; a
// Messages database whose 500 recent conversations belong to 500 of the contacts.
struct World
{
    explicit World(int count)
    {
        QList<ContactMemory::StoredContact> rows;
        for (int i = 0; i < count; ++i) {
            ContactMemory::StoredContact row;
            row.id = QStringLiteral("c%1").arg(i);
            const bool tamsin = i % (count / 3) == 7;
            row.givenName
                = tamsin ? QStringLiteral("Tamsin") : QString::fromLatin1(givenNames[i % 10]) + QString::number(i);
            row.familyName = QString::fromLatin1(familyNames[(i / 10) % 10]) + QString::number(i / 100);
            row.displayName = *row.givenName + QLatin1Char(' ') + *row.familyName;
            row.imessageAddress = phoneOf(i);
            row.gmailAddress = QStringLiteral("person%1@example.com").arg(i);
            row.source = QStringLiteral("apple");
            rows.append(row);
        }
        memory->bulkUpsertContacts(rows);
        for (int i = 0; i < 200; ++i) {
            const auto &row = rows[(i * 37) % count];
            memory->recordConfirmation(row.givenName->toLower(), QStringLiteral("gmail"), row.id,
                                       QStringLiteral("hint"));
        }
        {
            test::MessagesDatabaseFixture fixture(dir.filePath(QStringLiteral("chat.db")));
            for (int i = 0; i < 500; ++i) {
                const qint64 chat = fixture.addConversation(phoneOf((i * 13) % count));
                fixture.addMessage({.chat = chat, .at = clock.now().addDays(-1), .text = QStringLiteral("hi")});
            }
        }
        memory->waitUntilIdle();
        resolver->prewarm();
    }

    QTemporaryDir dir;
    FrozenClock clock;
    SharedInstance<Clock>::ScopedOverride clockScope{&clock};
    std::unique_ptr<ContactMemory> memory
        = std::make_unique<ContactMemory>(dir.filePath(QStringLiteral("contacts.sqlite")));
    IMessageRecency recency{dir.filePath(QStringLiteral("chat.db"))};
    DisambiguationCenter center;
    std::unique_ptr<ContactResolverImpl> resolver = std::make_unique<ContactResolverImpl>(*memory, recency, center);
};

World &world(int count)
{
    static std::map<int, std::unique_ptr<World>> worlds;
    auto &slot = worlds[count];
    if (!slot)
        slot = std::make_unique<World>(count);
    return *slot;
}

void resolveOn(benchmark::State &state, const QString &query, const QString &channel, int expectedCandidates)
{
    World &w = world(int(state.range(0)));
    const auto first = w.resolver->resolveNow(query, channel, std::nullopt, std::nullopt);
    if (first.kind() == ContactResolution::Kind::notFound
        || (expectedCandidates > 0 && first.candidates().size() != expectedCandidates)) {
        state.SkipWithError("the fixture does not give the expected matches");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(w.resolver->resolveNow(query, channel, std::nullopt, std::nullopt));
}

void BM_ResolveThreeMatches(benchmark::State &state)
{
    resolveOn(state, QStringLiteral("Tamsin"), QStringLiteral("gmail"), 3);
}
BENCHMARK(BM_ResolveThreeMatches)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ResolveThreeMatchesIMessage(benchmark::State &state)
{
    if (world(int(state.range(0))).recency.recentContactIds(*world(int(state.range(0))).memory).size() != 500) {
        state.SkipWithError("the recency set is not 500 contacts");
        return;
    }
    resolveOn(state, QStringLiteral("Tamsin"), QStringLiteral("imessage"), 3);
}
BENCHMARK(BM_ResolveThreeMatchesIMessage)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ResolveFuzzyFallback(benchmark::State &state)
{
    resolveOn(state, QStringLiteral("Tamsyn"), QStringLiteral("gmail"), 0);
}
BENCHMARK(BM_ResolveFuzzyFallback)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The floor: one scan of id and the three names of every row, prepared and finalised as the store does.
void BM_ResolveFloorPlainScan(benchmark::State &state)
{
    World &w = world(int(state.range(0)));
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(w.dir.filePath(QStringLiteral("contacts.sqlite"))).constData(), &db,
                    SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT id, display_name, given_name, family_name FROM contacts;", -1, &statement,
                           nullptr);
        qint64 bytes = 0;
        while (sqlite3_step(statement) == SQLITE_ROW)
            for (int column = 0; column < 4; ++column)
                bytes += sqlite3_column_bytes(statement, column);
        sqlite3_finalize(statement);
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_close(db);
}
BENCHMARK(BM_ResolveFloorPlainScan)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
