/*
 * Covers the small async building blocks one by one: detached tasks, cancellation, completions,
 * and the real and the manual clock. The tests wait either by processing events until a condition
 * holds or by blocking in QCoro::waitFor, which runs an event loop of its own. Sleeps report true
 * when the time elapsed and false when they were cancelled.
 */
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Cancellation.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Async/Completion.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TempFixtures.h"

#include <QCoro/QCoroTask>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace quillstead;
using namespace std::chrono_literals;

namespace {

TEST(Detach, CatchesAndLogsWhatTheTaskThrows)
{
    const test::LogCapture log("com.quillstead.async");
    bool ran = false;
    Completion<bool> gate;
    // The coroutine gets its state as parameters and not as captures: the lambda is a temporary
    // that is gone after this statement, while its coroutine is still suspended on the gate.
    detach(
        [](Completion<bool> g, bool *flag) -> QCoro::Task<void> {
            co_await g.wait();
            *flag = true;
            throw std::runtime_error("boom");
        }(gate, &ran),
        "Test.thrower");
    gate.complete(true);
    // Both conditions are needed, because the flag is set before the throw and the log entry is
    // written only after it.
    EXPECT_TRUE(test::processEventsUntil([&] { return ran && !log.messages().isEmpty(); }));
    const QStringList messages = log.messages();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().contains(QLatin1String("Test.thrower")));
    EXPECT_TRUE(messages.last().contains(QLatin1String("boom")));
}

TEST(Cancellation, CallbacksRunOnceAndUnregisterWithTheirRegistration)
{
    CancellationSource source;
    int fired = 0;
    int dropped = 0;
    auto kept = source.token().onCancelled([&] { ++fired; });
    {
        // The registration ends with this block, before the cancellation, so its callback must not
        // run.
        auto gone = source.token().onCancelled([&] { ++dropped; });
    }
    EXPECT_FALSE(CancellationToken().isCancelled());
    source.cancel();
    source.cancel();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(dropped, 0);
    EXPECT_TRUE(source.token().isCancelled());
    int late = 0;
    // Registering on a token that is already cancelled runs the callback within the call itself.
    auto immediate = source.token().onCancelled([&] { ++late; });
    EXPECT_EQ(late, 1);
}

TEST(Completion, FirstResultWinsAcrossThreads)
{
    Completion<int> result;
    std::thread other([result] { result.complete(7); });
    // Joining first puts 7 in place before the second attempt, whose false return marks it as the
    // loser.
    other.join();
    EXPECT_FALSE(result.complete(9));
    EXPECT_EQ(QCoro::waitFor(result.wait()), 7);
}

TEST(SystemClock, SleepEndsEarlyWhenCancelled)
{
    SystemClock clock;
    CancellationSource source;
    auto task = clock.sleep(60s, source.token());
    QTimer::singleShot(5, [&] { source.cancel(); });
    EXPECT_FALSE(QCoro::waitFor(std::move(task)));
    EXPECT_TRUE(QCoro::waitFor(clock.sleep(1ms)));
}

// What it needs comes as parameters, so the frame owns them for as long as it runs.
QCoro::Task<void> recordSleep(std::vector<int> &order, std::chrono::milliseconds d, int tag, CancellationToken token)
{
    const bool elapsed = co_await Clock::shared().sleep(d, token);
    // A negative tag marks a sleep that was cut short, so one vector shows both order and outcome.
    order.push_back(elapsed ? tag : -tag);
}

TEST(ManualClock, SleepsResolveInDeadlineOrderOnlyWhenTimeMoves)
{
    test::ScopedManualClock scoped;
    auto &clock = scoped.clock;
    std::vector<int> order;
    CancellationSource cancelThird;
    auto a = recordSleep(order, 300ms, 3, {});
    auto b = recordSleep(order, 100ms, 1, {});
    auto c = recordSleep(order, 200ms, 2, cancelThird.token());
    EXPECT_EQ(clock.pendingSleeps(), 3);

    const QDateTime before = clock.now();
    clock.advance(150ms);
    // At 150 ms only the 100 ms sleep is due.
    ASSERT_TRUE(test::processEventsUntil([&] { return order.size() == 1; }));
    cancelThird.cancel();
    clock.advance(1s);
    ASSERT_TRUE(test::processEventsUntil([&] { return order.size() == 3; }));
    // Tag 1 elapsed at 150 ms, tag 2 was cancelled before its 200 ms, and tag 3 elapsed once the
    // clock reached 1150 ms.
    EXPECT_EQ(order, (std::vector<int>{1, -2, 3}));
    EXPECT_EQ(before.msecsTo(clock.now()), 1150);
    // Requests are listed in the order of the calls, not by deadline, and the cancelled one stays
    // in.
    EXPECT_EQ(clock.requestedSleeps(), (std::vector<std::chrono::milliseconds>{300ms, 100ms, 200ms}));
}

} // namespace
