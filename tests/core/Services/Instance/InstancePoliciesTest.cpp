/*
 * Pins the decisions made on the way to an open stream: whether to probe first, how long to poll a
 * waking instance, and whether, on which host and after what pause a failed open is tried again.
 * Elapsed time, remaining budgets and jitter are passed in as arguments, so the tables can sit
 * right on a limit without any waiting.
 */
#include "core/Chat/Transport/StreamOpenRetryPolicy.h"
#include "core/Services/Instance/InstanceWakePolicy.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

TEST(InstanceWakePolicy, ProbeAndPollDecisions)
{
    using D = InstanceWakePolicy::PollDecision;
    EXPECT_FALSE(InstanceWakePolicy::needsProbeBeforeStream(QStringLiteral("running")));
    EXPECT_TRUE(InstanceWakePolicy::needsProbeBeforeStream(QStringLiteral("Running")));
    EXPECT_TRUE(InstanceWakePolicy::needsProbeBeforeStream(std::nullopt));
    // "running" proceeds however late it comes, so the status is weighed before the time limit.
    // "waking" waits at 119999 ms and gives up at 120000. "stopped", "failed" and "deleted" give
    // up early, while the unrecognised "Running" waits as "asleep" does.
    const std::vector<std::tuple<const char *, qint64, D>> cases = {
        {"running", 500000, D::proceed}, {"waking", 119999, D::wait}, {"waking", 120000, D::giveUp},
        {"stopped", 0, D::giveUp},       {"failed", 10, D::giveUp},   {"deleted", 10, D::giveUp},
        {"asleep", 0, D::wait},          {"deep_asleep", 0, D::wait}, {"Running", 0, D::wait},
    };
    for (const auto &[status, elapsed, expected] : cases)
        EXPECT_EQ(InstanceWakePolicy::decide(QString::fromLatin1(status), elapsed), expected)
            << status << " " << elapsed;
}

TEST(StreamOpenRetryPolicy, DecisionTable)
{
    using D = StreamOpenRetryPolicy::Decision;
    struct Case
    {
        const char *name;
        int status;
        // The rows fill these flags by position, and swapping two of them would still compile, so
        // keep the order in step with the table.
        bool attemptsLeft, used401, usedProbe;
        D expected;
    };
    // An unspent wake probe is used for a 503 even with no attempts left. Once it is spent, 502
    // and 504 depend on the attempts left, as 500, 599 and 429 do. A 401 is retried once and needs
    // an attempt too; 400 and 404 fail straight away.
    const std::vector<Case> cases = {
        {"503 no attempts, probe unspent", 503, false, false, false, D::retryAfterWakeProbe},
        {"502 probe spent, attempts left", 502, true, false, true, D::retry},
        {"504 probe spent, no attempts", 504, false, false, true, D::fail},
        {"500 attempts left", 500, true, false, false, D::retry},
        {"599 attempts left", 599, true, true, true, D::retry},
        {"500 no attempts", 500, false, false, false, D::fail},
        {"401 first", 401, true, false, false, D::retryConsuming401Budget},
        {"401 second", 401, true, true, false, D::fail},
        {"401 no attempts", 401, false, false, false, D::fail},
        {"404", 404, true, false, false, D::fail},
        {"429 attempts left", 429, true, false, false, D::retry},
        {"429 no attempts", 429, false, false, false, D::fail},
        {"400", 400, true, false, false, D::fail},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StreamOpenRetryPolicy::decide(c.status, c.attemptsLeft, c.used401, c.usedProbe), c.expected)
            << c.name;
}

TEST(StreamOpenRetryPolicy, HostAndPauseWithJitter)
{
    const QString a = QStringLiteral("a.example"), b = QStringLiteral("b.example");
    // The second host wins when it is present and not empty; otherwise the first is used.
    EXPECT_EQ(StreamOpenRetryPolicy::hostForAttempt(a, QString()), a);
    EXPECT_EQ(StreamOpenRetryPolicy::hostForAttempt(std::nullopt, std::nullopt), std::nullopt);
    EXPECT_EQ(StreamOpenRetryPolicy::hostForAttempt(a, b), b);

    qint64 askedBound = -1;
    // Returns the largest jitter allowed, which gives the longest pause, and notes the bound it
    // was offered.
    const auto top = [&](qint64 bound) {
        askedBound = bound;
        return bound;
    };
    EXPECT_EQ(StreamOpenRetryPolicy::pauseBeforeAttemptMs(0, top), 0);
    // The base of 250 ms plus a full jitter of 62 gives 312.
    EXPECT_EQ(StreamOpenRetryPolicy::pauseBeforeAttemptMs(1, top), 312);
    EXPECT_EQ(askedBound, 62); // 250 / 4, rounded down
    // With no jitter the result is the bare base pause, 15000 ms for attempt 6.
    EXPECT_EQ(StreamOpenRetryPolicy::pauseBeforeAttemptMs(6, [](qint64) { return 0; }), 15000);
    // A source that oversteps its bound is cut back to it: a quarter of 2500 is 625, so the pause
    // is 3125 ms.
    EXPECT_EQ(StreamOpenRetryPolicy::pauseBeforeAttemptMs(3, [](qint64) { return 1'000'000; }), 2500 + 625);

    // The real source is random, so only the range can be checked: a base of 1000 ms plus at most
    // a quarter of it.
    const auto jitter = StreamOpenRetryPolicy::systemJitter();
    for (int i = 0; i < 200; ++i) {
        const qint64 pause = StreamOpenRetryPolicy::pauseBeforeAttemptMs(2, jitter);
        ASSERT_GE(pause, 1000);
        ASSERT_LE(pause, 1250);
    }
}

TEST(StreamOpenRetryPolicy, RateLimitPauses)
{
    using std::chrono::milliseconds;
    struct Case
    {
        const char *name;
        std::optional<milliseconds> retryAfter;
        qint64 tableMs, waitedMs;
        // nullopt means the wait is refused, which differs from a pause of 0.
        std::optional<qint64> expected;
    };
    // The pause is the longer of the server's wish and the table's, and the time already waited
    // plus that pause may reach 60000 ms but not pass it. So 40000 + 20000 is allowed, 40001 +
    // 20000 is not, and the table's own 18750 after 50000 is refused as well.
    const std::vector<Case> cases = {
        {"asks for longer than the table", milliseconds(5000), 312, 0, 5000},
        {"asks for less than the table", milliseconds(0), 312, 0, 312},
        {"asks nothing", std::nullopt, 1250, 0, 1250},
        {"asks for a minute", milliseconds(60000), 312, 0, 60000},
        {"asks for more than a minute", milliseconds(60001), 312, 0, std::nullopt},
        {"fills the minute", milliseconds(20000), 312, 40000, 20000},
        {"passes the minute", milliseconds(20000), 312, 40001, std::nullopt},
        {"the table's pause passes it", std::nullopt, 18750, 50000, std::nullopt},
        {"asks for ever", milliseconds::max(), 312, 0, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StreamOpenRetryPolicy::pauseAfterRateLimitMs(c.retryAfter, c.tableMs, c.waitedMs), c.expected)
            << c.name;
}

} // namespace
