#include "core/Services/Contacts/ContactMemory.h"
#include "tests/support/ContactFixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>

namespace {

using namespace quillstead;

// A warm store of `count` synthetic contacts (three named Tamsin) with a few learned aliases.
struct WarmStore
{
    explicit WarmStore(int count)
    {
        path = dir.filePath(QStringLiteral("contacts.sqlite"));
        memory = std::make_unique<ContactMemory>(path);
        test::fillContactMemory(*memory, count);
        for (int i = 0; i < 3; ++i)
            memory->recordConfirmation(QStringLiteral("tamsin"), QStringLiteral("imessage"),
                                       test::syntheticContacts(3)[i].id, QStringLiteral("hint %1").arg(i));
        memory->candidates(QStringLiteral("warm"), QStringLiteral("any")); // loads the folded names
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<ContactMemory> memory;
};

// The floor: one plain scan reading id and the three names of every row, on its own connection.
void BM_ContactsPlainScanFloor(benchmark::State &state)
{
    WarmStore store(int(state.range(0)));
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(store.path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT id, display_name, given_name, family_name FROM contacts;", -1, &stmt, nullptr);
        qsizetype bytes = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int column = 0; column < 4; ++column)
                bytes += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
                                           sqlite3_column_bytes(stmt, column))
                             .size();
        }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_close_v2(db);
}
BENCHMARK(BM_ContactsPlainScanFloor)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A name with three matches, aliases present: the resolver's first read.
void BM_ContactMemoryCandidates(benchmark::State &state)
{
    WarmStore store(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(store.memory->candidates(QStringLiteral("Tamsin"), QStringLiteral("imessage")));
}
BENCHMARK(BM_ContactMemoryCandidates)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The fuzzy fallback when nothing matched by name.
void BM_ContactMemoryFuzzyCandidates(benchmark::State &state)
{
    WarmStore store(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(store.memory->fuzzyCandidates(QStringLiteral("tamsyn brandd"), QStringLiteral("any")));
}
BENCHMARK(BM_ContactMemoryFuzzyCandidates)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A phone number to its contact (recency and catch-up map handles this way).
void BM_ContactMemoryContactByPhone(benchmark::State &state)
{
    WarmStore store(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            store.memory->contactByAddress(QStringLiteral("(555) 100-0998"), QStringLiteral("imessage")));
}
BENCHMARK(BM_ContactMemoryContactByPhone)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The roster upload's read.
void BM_ContactMemoryRoster(benchmark::State &state)
{
    WarmStore store(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(store.memory->roster());
}
BENCHMARK(BM_ContactMemoryRoster)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Filling the store: one directory batch.
void BM_ContactMemoryBulkUpsert(benchmark::State &state)
{
    const auto rows = test::syntheticContacts(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        ContactMemory memory(dir.filePath(QStringLiteral("contacts.sqlite")));
        memory.prepare();
        state.ResumeTiming();
        memory.bulkUpsertContacts(rows);
        memory.waitUntilIdle();
    }
}
BENCHMARK(BM_ContactMemoryBulkUpsert)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
