// A long streamed reply (25 and 100 MB of event stream) over loopback through the chat's streaming
// client and into the run accumulator as the chat feeds it, against the floor of the same bytes read
// over the same transport and dropped, in the same run. Counters: the peak resident memory each
// adds, in MB, and the client's per MB of reply, and the longest the event loop stood still in each. The
// client may add no more than the floor plus what the kept reply can take, and stall the loop no longer
// than the floor plus one piece's parse; more fails the run.
//
// The gateway sends at 100 MB/s, a fast network's pace. Qt's HTTP replies never slow a faster peer
// down (a read buffer size has no effect on them), so an unpaced loopback peer would measure how much
// the transport takes in while the reader works, not what the chat keeps.

#include "bench/OverLimit.h"
#include "core/Chat/Transport/ChatStreamingClient.h"
#include "core/Chat/Transport/StreamRunAccumulator.h"
#include "core/Services/Http/HttpClient.h"
#include "core/Services/Instance/ConnectionStore.h"
#include "tests/support/HostileChatServer.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tools/gallery/fixtures/ChatFolderEnvironment.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>

#include <malloc.h>

using namespace quillstead;

namespace {

// The kept reply's text (2 MiB of UTF-16 at most) held by the reader, the accumulator and its views,
// and the allocator's slack around them.
constexpr double keptReplyAllowanceMb = 16;
constexpr qint64 pace = 100 * 1024 * 1024;
// What the reader may hold the event loop beyond the floor's longest stall: one piece parsed, not the
// reply (a window stays responsive well under this).
constexpr qint64 stallAllowanceMs = 250;

qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The peak resident memory from its creation on: freed memory goes back to the system first, then
// the kernel's peak is reset ("5" to clear_refs), so the peak is this phase's alone.
class PeakGrowth
{
public:
    PeakGrowth()
    {
        malloc_trim(0);
        QFile refs(QStringLiteral("/proc/self/clear_refs"));
        m_reset = refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
        m_startKb = statusKb("VmRSS:");
    }
    bool usable() const { return m_reset && m_startKb >= 0; }
    double mb() const { return double(statusKb("VmHWM:") - m_startKb) / 1024; }

private:
    bool m_reset = false;
    qint64 m_startKb = -1;
};

// The longest the thread's event loop went without turning while it lives: what a window on this
// thread would have stood frozen for.
class LongestStall
{
public:
    LongestStall()
    {
        m_tick.setInterval(0);
        QObject::connect(&m_tick, &QTimer::timeout, [this] { m_longestMs = std::max(m_longestMs, m_since.restart()); });
        m_since.start();
        m_tick.start();
    }
    qint64 ms() const { return std::max(m_longestMs, m_since.elapsed()); }

private:
    QTimer m_tick;
    QElapsedTimer m_since;
    qint64 m_longestMs = 0;
};

QCoro::Task<qint64> readAndDrop(HttpRequest request)
{
    HttpStream stream(request);
    qint64 bytes = 0;
    const bool head = co_await stream.waitForHead();
    if (!head)
        co_return -1;
    for (;;) {
        const std::optional<QByteArray> piece = co_await stream.read();
        if (!piece)
            co_return bytes;
        bytes += piece->size();
    }
}

// As the chat reads a turn: every delta appended, then the status line and the answer read.
QCoro::Task<qint64> readAsTheChat(ChatStreamingClient::EventStream events)
{
    StreamRunAccumulator runs;
    qint64 kept = -1;
    for (;;) {
        const std::optional<ChatStreamEvent> event = co_await events.next();
        if (!event)
            break;
        if (event->kind == ChatStreamEvent::Kind::delta) {
            runs.appendDelta(event->text);
            benchmark::DoNotOptimize(runs.statusLine());
            benchmark::DoNotOptimize(runs.finalBody());
        } else if (event->kind == ChatStreamEvent::Kind::done) {
            kept = runs.finalBody().size();
        }
    }
    co_return kept;
}

void BM_LongReplyPeakMemory(benchmark::State &state)
{
    ChatFolderEnvironment::get();
    QLoggingCategory::setFilterRules(
        QStringLiteral("com.quillstead.chat.info=false\ncom.quillstead.chat.warning=false"));
    test::ScopedTokenProvider tokens;
    test::HostileChatServer gateway;
    const qint64 replyBytes = state.range(0) * 1024 * 1024;
    gateway.answer({{.mode = test::HostileChatServer::Mode::huge, .bytes = replyBytes, .bytesPerSecond = pace}});
    ConnectionStore::shared().setConnectionHost(gateway.host());
    ConnectionStore::shared().setLastKnownInstanceStatus(QStringLiteral("running"));
    const QString base = QStringLiteral("http://") + gateway.host();
    const ChatStreamingClient client(InstanceClient(base), {QStringLiteral("http"), [](qint64) { return 0; }});

    double floorMb = 0;
    double clientMb = 0;
    qint64 floorStallMs = 0;
    qint64 clientStallMs = 0;
    for (auto _ : state) {
        HttpRequest request;
        request.method = "POST";
        request.url = QUrl(base + QStringLiteral("/v1/chat/completions"));
        const PeakGrowth floor;
        qint64 dropped = 0;
        {
            const LongestStall stall;
            dropped = QCoro::waitFor(readAndDrop(request));
            floorStallMs = stall.ms();
        }
        floorMb = floor.mb();

        const PeakGrowth streamed;
        qint64 kept = 0;
        {
            const LongestStall stall;
            kept = QCoro::waitFor(readAsTheChat(client.stream(QStringLiteral("bench"), {}, {}, {})));
            clientStallMs = stall.ms();
        }
        clientMb = streamed.mb();

        if (!floor.usable() || !streamed.usable()) {
            state.SkipWithError("the peak resident memory cannot be reset here (/proc/self/clear_refs)");
            return;
        }
        if (dropped < replyBytes || kept <= 0) {
            state.SkipWithError("the reply did not come through");
            return;
        }
    }
    state.counters["reply_MB"] = double(state.range(0));
    state.counters["peak_MB"] = clientMb;
    state.counters["floor_peak_MB"] = floorMb;
    state.counters["peak_per_reply_MB"] = clientMb / double(state.range(0));
    state.counters["stall_ms"] = double(clientStallMs);
    state.counters["floor_stall_ms"] = double(floorStallMs);
    const bool overMemory = clientMb > floorMb + keptReplyAllowanceMb;
    bench::judgeLimit(state, overMemory || clientStallMs > floorStallMs + stallAllowanceMs,
                      overMemory ? "the streamed reply took more memory than its floor and the kept reply"
                                 : "the streamed reply held the thread's event loop longer than its floor allows");
}
BENCHMARK(BM_LongReplyPeakMemory)->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
