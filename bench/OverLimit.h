#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace quillstead::bench {

// A benchmark's verdict on its limit (a ratio, a bound over a floor, a memory allowance). Not
// SkipWithError: a repetition that errs carries no statistics, and Debian 12's benchmark library
// (1.7.1) reads that missing record when it aggregates repetitions whose first one erred, so a limit
// missed in some repetitions only (random interleaving, --benchmark_repetitions) crashed the whole
// run. Every run is reported as usual with over_limit 0 or 1, and an optimised program fails at the end.
void judgeLimit(benchmark::State &state, bool over, const std::string &why);

// Prints each limit gone over; the program's exit status (1 if any was).
int reportOverLimits();

} // namespace quillstead::bench
