#pragma once

#include <QString>

#include <benchmark/benchmark.h>

#include <functional>

namespace quillstead::bench {

// `many` against `floor` in alternating pairs (floor first), so that a busy machine weighs on both
// alike; each returns the milliseconds it took. The counters are each side's fastest run; more than
// `bound` times the floor's fails the run with "<what> took … ms, more than <bound> times <floorWhat>'s … ms".
void againstFloor(benchmark::State &state, const std::function<double()> &floor, const std::function<double()> &many,
                  double bound, const QString &what, const QString &floorWhat);

} // namespace quillstead::bench
