#include "core/Chat/Transport/EventStreamReader.h"
#include "core/Chat/Transport/StreamRunAccumulator.h"
#include "core/Chat/Transport/TurnBodyPolicy.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <benchmark/benchmark.h>

#include <cstring>
#include <malloc.h>

using namespace quillstead;

namespace {

constexpr qsizetype recordedStreamBytes = 10 * 1024 * 1024;
constexpr qsizetype networkPieceBytes = 16 * 1024;
constexpr int accumulatorDeltas = 50'000;

QByteArray deltaBlock(const QString &text)
{
    const QJsonObject chunk{
        {QStringLiteral("id"), QStringLiteral("chatcmpl-7f3a")},
        {QStringLiteral("object"), QStringLiteral("chat.completion.chunk")},
        {QStringLiteral("choices"),
         QJsonArray{QJsonObject{{QStringLiteral("index"), 0},
                                {QStringLiteral("delta"), QJsonObject{{QStringLiteral("content"), text}}}}}}};
    return "data: " + QJsonDocument(chunk).toJson(QJsonDocument::Compact) + "\n\n";
}

// A recorded gateway reply of about 10 MB: short text deltas as a model streams them, a tool call
// every few hundred deltas, keep-alive comments, usage and "[DONE]".
const QByteArray &recordedStream()
{
    static const QByteArray stream = [] {
        const QStringList words{QStringLiteral("Checking "), QStringLiteral("your "),    QStringLiteral("calendar "),
                                QStringLiteral("for "),      QStringLiteral("Thursday"), QStringLiteral(", "),
                                QStringLiteral("I found "),  QStringLiteral("two "),     QStringLiteral("meetings.\n")};
        QByteArray out;
        out.reserve(recordedStreamBytes + 4096);
        for (int i = 0; out.size() < recordedStreamBytes; ++i) {
            out += deltaBlock(words[i % words.size()]);
            if (i % 400 == 399) {
                out += "event: tool_use\ndata: "
                       "{\"id\":\"t1\",\"name\":\"calendar_search\",\"input\":{\"day\":\"thu\"}}\n\n";
                out += "event: tool_result\ndata: {\"tool_use_id\":\"t1\",\"content\":\"2 events\"}\n\n";
                out += ": keep-alive\n\n";
            }
        }
        out += "data: {\"usage\":{\"prompt_tokens\":1200,\"completion_tokens\":98000}}\n\ndata: [DONE]\n\n";
        return out;
    }();
    return stream;
}

void quietStreamLog()
{
    QLoggingCategory::setFilterRules(
        QStringLiteral("com.quillstead.chat.info=false\ncom.quillstead.chat.warning=false"));
}

void BM_EventStreamReader(benchmark::State &state)
{
    quietStreamLog();
    const QByteArray &stream = recordedStream();
    qint64 events = 0;
    for (auto _ : state) {
        EventStreamReader reader([&events](ChatStreamEvent event) {
            ++events;
            benchmark::DoNotOptimize(event);
        });
        for (qsizetype at = 0; at < stream.size(); at += networkPieceBytes) {
            if (!reader.feed(QByteArrayView(stream.constData() + at, std::min(networkPieceBytes, stream.size() - at))))
                break;
        }
        reader.finish(false);
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
    state.counters["events"]
        = benchmark::Counter(static_cast<double>(events) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_EventStreamReader)->Unit(benchmark::kMillisecond);

// The floor: finding the line feeds of the same bytes, in the same pieces, and nothing else.
void BM_NewlineScan(benchmark::State &state)
{
    const QByteArray &stream = recordedStream();
    for (auto _ : state) {
        qint64 lines = 0;
        for (qsizetype at = 0; at < stream.size(); at += networkPieceBytes) {
            const QByteArrayView piece
                = QByteArrayView(stream.constData() + at, std::min(networkPieceBytes, stream.size() - at));
            const char *data = piece.data();
            size_t left = static_cast<size_t>(piece.size());
            while (const auto *newline = static_cast<const char *>(std::memchr(data, '\n', left))) {
                ++lines;
                left -= static_cast<size_t>(newline + 1 - data);
                data = newline + 1;
            }
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
}
BENCHMARK(BM_NewlineScan)->Unit(benchmark::kMillisecond);

// 50,000 deltas of a reply with ten agent runs, the last one answering after "<final>".
const std::vector<QString> &replyDeltas()
{
    static const std::vector<QString> deltas = [] {
        const QStringList words{QStringLiteral("Look"), QStringLiteral("ing "),  QStringLiteral("at "),
                                QStringLiteral("the "), QStringLiteral("inbox"), QStringLiteral("\n")};
        std::vector<QString> out;
        out.reserve(accumulatorDeltas);
        for (int i = 0; i < accumulatorDeltas; ++i) {
            if (i % 5000 == 4999)
                out.push_back(StreamRunAccumulator::runBoundary);
            else if (i == accumulatorDeltas - 2000)
                out.push_back(QStringLiteral("<fin"));
            else if (i == accumulatorDeltas - 1999)
                out.push_back(QStringLiteral("al>"));
            else
                out.push_back(words[i % words.size()]);
        }
        return out;
    }();
    return deltas;
}

// As the chat feeds it: every delta is appended, then the status line and the body are read.
void feedAsTheChatDoes(StreamRunAccumulator &runs, const std::vector<QString> &deltas)
{
    for (const QString &delta : deltas) {
        runs.appendDelta(delta);
        benchmark::DoNotOptimize(runs.statusLine());
        benchmark::DoNotOptimize(runs.finalBody());
    }
}

void BM_RunAccumulator(benchmark::State &state)
{
    const std::vector<QString> &deltas = replyDeltas();
    for (auto _ : state) {
        StreamRunAccumulator runs;
        feedAsTheChatDoes(runs, deltas);
        benchmark::DoNotOptimize(TurnBodyPolicy::interceptionInput(runs));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(deltas.size()));
}
BENCHMARK(BM_RunAccumulator)->Unit(benchmark::kMillisecond);

void BM_RunAccumulatorAppendOnly(benchmark::State &state)
{
    const std::vector<QString> &deltas = replyDeltas();
    for (auto _ : state) {
        StreamRunAccumulator runs;
        for (const QString &delta : deltas)
            runs.appendDelta(delta);
        benchmark::DoNotOptimize(runs.finalBody());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(deltas.size()));
}
BENCHMARK(BM_RunAccumulatorAppendOnly)->Unit(benchmark::kMillisecond);

// One agent run that never reaches a boundary: deltas of 3 to 8 characters as a model streams
// them, with a line feed every dozen deltas (range(1) == 1) or none at all.
std::vector<QString> singleRunDeltas(int count, bool lineBreaks)
{
    static const QStringList pieces{QStringLiteral("Look"),    QStringLiteral("ing at"), QStringLiteral(" the "),
                                    QStringLiteral("inbox,"),  QStringLiteral(" then"),  QStringLiteral(" the c"),
                                    QStringLiteral("alendar"), QStringLiteral(" for "),  QStringLiteral("Thu. ")};
    std::vector<QString> out;
    out.reserve(count);
    unsigned state = 7;
    for (int i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        QString delta = pieces[(state >> 16) % pieces.size()];
        if (lineBreaks && i % 12 == 11)
            delta.append(u'\n');
        out.push_back(delta);
    }
    return out;
}

// Without this the C library hands the memory of each iteration's run back to the kernel (by
// trimming the heap or unmapping large blocks), and the next iteration spends its time faulting
// pages in again: at some lengths but not others, which hides how the cost grows with the length.
void keepFreedMemory()
{
    static const bool kept
        = mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024) == 1 && mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024) == 1;
    (void)kept;
}

void perDelta(benchmark::State &state, std::size_t deltas)
{
    state.counters["per_delta"] = benchmark::Counter(
        double(deltas), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One long run read as the chat reads it.
void BM_SingleRunViews(benchmark::State &state)
{
    keepFreedMemory();
    const std::vector<QString> deltas = singleRunDeltas(int(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        StreamRunAccumulator runs;
        feedAsTheChatDoes(runs, deltas);
    }
    perDelta(state, deltas.size());
}

// The floor: the same deltas appended to one string, nothing read.
void BM_SingleRunAppendFloor(benchmark::State &state)
{
    keepFreedMemory();
    const std::vector<QString> deltas = singleRunDeltas(int(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        QString run;
        for (const QString &delta : deltas) {
            run.append(delta);
            benchmark::DoNotOptimize(run.constData());
        }
        benchmark::DoNotOptimize(run);
    }
    perDelta(state, deltas.size());
}

void singleRunLengths(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgNames({"deltas", "lineBreaks"});
    for (const int lineBreaks : {1, 0}) {
        for (const int count : {5'000, 20'000, 80'000})
            benchmark->Args({count, lineBreaks});
    }
    benchmark->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_SingleRunViews)->Apply(singleRunLengths);
BENCHMARK(BM_SingleRunAppendFloor)->Apply(singleRunLengths);

} // namespace
