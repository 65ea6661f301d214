#include "app/Services/Diagnostics/PerfTrace.h"

#include <benchmark/benchmark.h>

using namespace quillstead;

namespace {

// The cost a timed call site pays: two clock reads and one map update under the lock.
void BM_PerfTraceMeasure(benchmark::State &state)
{
    int value = 0;
    for (auto _ : state) {
        value = PerfTrace::measure("Bench.measure", 1000, [&] { return value + 1; });
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_PerfTraceMeasure);

void BM_PerfTraceMeasureContended(benchmark::State &state)
{
    for (auto _ : state) {
        PerfTrace::measure("Bench.contended", 1000, [] { return 0; });
    }
}
BENCHMARK(BM_PerfTraceMeasureContended)->Threads(4);

void BM_PerfTraceTick(benchmark::State &state)
{
    for (auto _ : state)
        PerfTrace::shared().tick(QLatin1String("Bench.tick"));
}
BENCHMARK(BM_PerfTraceTick);

} // namespace
