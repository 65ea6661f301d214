/*
 * Times listing and saving messages in the chat store, each next to a floor that does the bare
 * file work. All four benchmarks share the store of one ChatFolderEnvironment, and the big session
 * is written there by whichever listing benchmark runs first. The listing pair reports time per
 * message and fails if a message is absent. The saving pair times each write itself, since
 * percentiles need the single values and not the mean. The floors find files by path, so they
 * depend on the store's folder layout and file format.
 */
#include "core/Chat/Store/ChatCrypto.h"
#include "core/Services/Coding/AtomicFile.h"
#include "core/Services/Config/AppPaths.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Keychain/InMemoryKeychain.h"
#include "core/Services/Keychain/KeychainBackend.h"
#include "tools/gallery/fixtures/ChatFolderEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace quillstead;

namespace {

using BenchChat = ChatFolderEnvironment;

// Everything follows from n, so the same n gives the same message again. The id is padded to five
// digits, 42 becoming m00042, and dates lie one second apart.
ChatMessage benchMessage(const QString &sessionId, int n)
{
    ChatMessage m(QStringLiteral("m%1").arg(n, 5, 10, QLatin1Char('0')), sessionId,
                  n % 2 ? MessageRole::assistant : MessageRole::user,
                  QStringLiteral("Message %1: ").arg(n) + QStringLiteral("lorem ipsum dolor sit amet ").repeated(12),
                  MessageStatus::sent, QDateTime::fromMSecsSinceEpoch(1'760'000'000'000 + qint64(n) * 1000, Qt::UTC));
    // One message in ten is a proposal. Its payload is joined from three pieces, the first ending
    // inside the open body string and the last closing it, so the filler must need no JSON
    // escaping.
    if (n % 10 == 0) {
        m.kind = MessageKind::emailProposal;
        m.payload = QByteArray(R"({"to":["someone@example.invalid"],"subject":"Re: plans","body":")")
            + QByteArray(200, 'x') + QByteArray(R"("})");
    }
    return m;
}

const QString bigSession = QStringLiteral("bench-10k");
constexpr int bigCount = 10'000;

void ensureBigSession()
{
    // Both listing benchmarks call this first; the flag spares the second one from writing the
    // 10,000 files again.
    static bool ready = false;
    if (ready)
        return;
    for (int n = 0; n < bigCount; ++n)
        BenchChat::get().store.saveMessageUnmeasured(benchMessage(bigSession, n));
    ready = true;
}

// Microseconds per message of one listing (wall time).
void reportPerMessage(benchmark::State &state)
{
    // The flags multiply the count by the iterations, divide by the elapsed time and invert, which
    // gives seconds per message. Ten iterations in 2 s are 2 / 100,000 = 0.00002 s, or 20
    // microseconds. The elapsed time is wall time only because the benchmarks ask for UseRealTime.
    state.counters["us_per_message"] = benchmark::Counter(
        double(bigCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// listMessages of one session of 10,000 sealed messages, key cached.
void BM_ChatStoreListMessages10k(benchmark::State &state)
{
    ensureBigSession();
    ChatStore &store = BenchChat::get().store;
    qsizetype count = 0;
    for (auto _ : state) {
        const QList<ChatMessage> messages = store.listMessages(bigSession);
        count = messages.size();
        benchmark::DoNotOptimize(messages.constData());
    }
    // A short listing would look fast, so it is reported as an error instead of a time.
    if (count != bigCount)
        state.SkipWithError("not every message was listed");
    reportPerMessage(state);
}
BENCHMARK(BM_ChatStoreListMessages10k)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// The floor of the listing: the same files read and their bodies opened, without JSON decoding
// (the body's sealed bytes are found by a plain byte search).
void BM_ChatStoreListMessages10kFloor(benchmark::State &state)
{
    ensureBigSession();
    // Repeats the store's own layout. Should that change, no file is found, opened stays 0 and the
    // check after the loop reports it.
    const QString folder = BenchChat::get().store.root() + QStringLiteral("/messages/") + bigSession;
    const QByteArray key = ChatCrypto::masterKey();
    // Must match the stored bytes exactly, with no space after the colon, since nothing here
    // parses JSON.
    const QByteArray marker = "\"bodyCiphertext\":\"";
    qsizetype opened = 0;
    for (auto _ : state) {
        // Reset in each pass, so the check below is on the last pass alone and not on a running
        // total.
        opened = 0;
        std::vector<QString> bodies;
        bodies.reserve(bigCount);
        QDirIterator it(folder, QDir::Files);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = file.readAll();
            const qsizetype start = bytes.indexOf(marker) + marker.size();
            // Base64 has no quote character, so the next quote is the end of the value.
            const qsizetype end = bytes.indexOf('"', start);
            const auto body = ChatCrypto::openText(QByteArray::fromBase64(bytes.mid(start, end - start)), key);
            if (body) {
                bodies.push_back(*body);
                ++opened;
            }
        }
        benchmark::DoNotOptimize(bodies.data());
    }
    if (opened != bigCount)
        state.SkipWithError("not every body opened");
    reportPerMessage(state);
}
BENCHMARK(BM_ChatStoreListMessages10kFloor)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// Median and 99th percentile of single saves, key cached, against the 5 ms budget.
void reportPercentiles(benchmark::State &state, std::vector<double> &micros)
{
    // Sorts the caller's list in place and needs at least one sample, which the fixed iteration
    // count provides. With 2,000 samples the median is element 1000 and the 99th percentile
    // element 1980.
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

void BM_ChatStoreSaveMessage(benchmark::State &state)
{
    ChatStore &store = BenchChat::get().store;
    // The result is dropped: the call is there so that the first timed save does not have to fetch
    // the key.
    ChatCrypto::masterKey();
    std::vector<double> micros;
    int n = 0;
    for (auto _ : state) {
        // The 2,000 saves go through 500 ids four times, so at least three quarters of them
        // replace a message already saved. The message is built before the clock is read and stays
        // out of the percentiles.
        const ChatMessage m = benchMessage(QStringLiteral("bench-save"), n++ % 500);
        const auto start = std::chrono::steady_clock::now();
        store.saveMessage(m);
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    reportPercentiles(state, micros);
}
BENCHMARK(BM_ChatStoreSaveMessage)->Unit(benchmark::kMicrosecond)->Iterations(2000)->UseRealTime();

// The floor of a save: an atomic write of the same bytes.
void BM_ChatStoreSaveMessageFloor(benchmark::State &state)
{
    ChatStore &store = BenchChat::get().store;
    // Message 10 is one of the proposals, so the bytes include a payload.
    const ChatMessage sample = benchMessage(QStringLiteral("bench-save"), 10);
    // Saved once through the store so that there is a finished file to take the bytes from.
    store.saveMessage(sample);
    const QString path = store.root() + QStringLiteral("/messages/bench-save/") + sample.id + QStringLiteral(".json");
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    // A name of its own in the same folder, written over in each iteration, so the saved message
    // stays as it was.
    const QString target = store.root() + QStringLiteral("/messages/bench-save/floor.bin");
    std::vector<double> micros;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        (void)AtomicFile::writePrivate(target, bytes);
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    reportPercentiles(state, micros);
}
BENCHMARK(BM_ChatStoreSaveMessageFloor)->Unit(benchmark::kMicrosecond)->Iterations(2000)->UseRealTime();

} // namespace
