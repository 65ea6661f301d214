#include "bench/OverLimit.h"

#include <cstdio>
#include <vector>

namespace quillstead::bench {

namespace {

// The limits are set for the optimised program: the timings of an unoptimised or instrumented build
// say nothing of what the code costs, so there a limit gone over is printed and the run still passes.
#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
constexpr bool judged = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool judged = false;
#else
constexpr bool judged = true;
#endif
#else
constexpr bool judged = true;
#endif

std::vector<std::string> &overLimits()
{
    static std::vector<std::string> verdicts;
    return verdicts;
}

} // namespace

void judgeLimit(benchmark::State &state, bool over, const std::string &why)
{
    state.counters["over_limit"] = over ? 1 : 0;
    if (over)
        overLimits().push_back(why);
}

int reportOverLimits()
{
    for (const std::string &why : overLimits())
        std::fprintf(stderr, "over its limit%s: %s\n", judged ? "" : " (not judged in this build)", why.c_str());
    return judged && !overLimits().empty() ? 1 : 0;
}

} // namespace quillstead::bench
