/*
 * Times two callables in turn, keeps the fastest run of each, and passes the comparison to
 * judgeLimit() once the loop ends.
 */
#include "bench/AgainstFloor.h"

#include "bench/OverLimit.h"

#include <algorithm>
#include <limits>
#include <string>

namespace quillstead::bench {

void againstFloor(benchmark::State &state, const std::function<double()> &floor, const std::function<double()> &many,
                  double bound, const QString &what, const QString &floorWhat)
{
    // Infinity lets the first measured run replace the starting value.
    double floorMs = std::numeric_limits<double>::infinity();
    double manyMs = std::numeric_limits<double>::infinity();
    for (auto _ : state) {
        floorMs = std::min(floorMs, floor());
        const double ms = many();
        manyMs = std::min(manyMs, ms);
        // Google Benchmark expects seconds here, and uses them only for benchmarks registered with
        // UseManualTime(). The floor's time is left out.
        state.SetIterationTime(ms / 1000);
    }
    state.counters["ms"] = manyMs;
    state.counters["floor_ms"] = floorMs;
    state.counters["ratio"] = manyMs / floorMs;
    // With a bound of 2 and a floor of 10 ms, 25 ms is over the limit and exactly 20 ms is not.
    judgeLimit(state, manyMs > bound * floorMs,
               QStringLiteral("%1 took %2 ms, more than %3 times %4's %5 ms")
                   .arg(what)
                   .arg(manyMs, 0, 'f', 1)
                   .arg(bound)
                   .arg(floorWhat)
                   .arg(floorMs, 0, 'f', 1)
                   .toStdString());
}

} // namespace quillstead::bench
