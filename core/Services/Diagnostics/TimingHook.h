#pragma once

#include <QLatin1String>

#include <atomic>
#include <chrono>
#include <utility>

namespace quillstead {

// Timing of core call sites by the application's performance trace, which core cannot link. The
// application installs a sink at start; until then (and in core-only programs) measurements go
// nowhere and cost two clock reads.
namespace TimingHook {

// Receives the site, the elapsed milliseconds on a monotonic clock and the budget.
using Sink = void (*)(QLatin1String site, double elapsedMs, double budgetMs);

// nullptr removes the sink. Any thread; the sink itself must be thread-safe.
void setSink(Sink sink);
Sink sink();

// Runs `body` and reports its duration under `site`, also when it throws.
template <std::size_t N, typename Body>
decltype(auto) measure(const char (&site)[N], double budgetMs, Body &&body)
{
    struct Finish
    {
        QLatin1String site;
        double budgetMs;
        std::chrono::steady_clock::time_point start;
        ~Finish()
        {
            if (Sink report = sink()) {
                const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
                report(site, elapsed.count(), budgetMs);
            }
        }
    } finish{QLatin1String(site, qsizetype(N - 1)), budgetMs, std::chrono::steady_clock::now()};
    return std::forward<Body>(body)();
}

} // namespace TimingHook

} // namespace quillstead
