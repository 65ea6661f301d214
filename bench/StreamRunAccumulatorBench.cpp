#include "core/Chat/Transport/StreamRunAccumulator.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace quillstead;

namespace {

// One agent run that never reaches a boundary: deltas of 3 to 8 characters as a model streams
// them, with a line feed every dozen deltas (range(1) == 1) or none at all.
std::vector<QString> singleRunDeltas(int count, bool lineBreaks)
{
    static const QStringList pieces{QStringLiteral("Look"), QStringLiteral("ing at"), QStringLiteral(" the "),
                                    QStringLiteral("inbox,"),  QStringLiteral(" then"), QStringLiteral(" the c"),
                                    QStringLiteral("alendar"), QStringLiteral(" for "), QStringLiteral("Thu. ")};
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

void perDelta(benchmark::State &state, std::size_t deltas)
{
    state.counters["per_delta"] = benchmark::Counter(double(deltas), benchmark::Counter::kIsIterationInvariantRate
                                                                         | benchmark::Counter::kInvert);
}

// As the chat reads it: every delta appended, then the status line and the answer read.
void BM_SingleRunViews(benchmark::State &state)
{
    const std::vector<QString> deltas = singleRunDeltas(int(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        StreamRunAccumulator runs;
        for (const QString &delta : deltas) {
            runs.appendDelta(delta);
            benchmark::DoNotOptimize(runs.statusLine());
            benchmark::DoNotOptimize(runs.finalBody());
        }
    }
    perDelta(state, deltas.size());
}

// The floor: the same deltas appended to one string, nothing read.
void BM_SingleRunAppendFloor(benchmark::State &state)
{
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
