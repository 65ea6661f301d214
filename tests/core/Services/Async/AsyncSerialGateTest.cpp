/*
 * Exercises withTimeout and AsyncSerialGate with no real waiting: the test itself decides when an
 * operation finishes, when time moves and when the caller cancels. A Scripted operation suspends
 * on its Completion, capture() awaits the task under test, and the outcome lands in a shared
 * Captured that the test keeps. Both fixtures install a manual clock, so deadlines pass only
 * through advance(). Completing or advancing does not by itself mean the waiting coroutine has
 * run, so a test turns the event loop with settle() or processEventsUntil() before it checks an
 * outcome.
 */
#include "core/Services/Async/AsyncSerialGate.h"
#include "core/Services/Async/AsyncTimeout.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TempFixtures.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace quillstead;
using namespace quillstead::test;
using namespace std::chrono_literals;

namespace {

// What an awaited task delivered; `deliveries` would show a second resumption.
template <typename T>
struct Captured
{
    int deliveries = 0;
    std::optional<T> value;
    std::exception_ptr error;

    bool done() const { return deliveries > 0; }
    // Rethrows the stored exception so that the catch clause does the type match; a class derived
    // from E therefore counts too. Without an error the answer is false, since rethrowing a null
    // exception_ptr is undefined.
    template <typename E>
    bool failedWith() const
    {
        if (!error)
            return false;
        try {
            std::rethrow_exception(error);
        } catch (const E &) {
            return true;
        } catch (...) {
            return false;
        }
    }
};

// Callers throw the returned task away: a QCoro task starts at once and keeps running after its
// handle is gone. Both parameters are taken by value, so the frame keeps the awaited task and the
// result alive on its own.
template <typename T>
QCoro::Task<void> capture(QCoro::Task<T> task, std::shared_ptr<Captured<T>> out)
{
    try {
        out->value = co_await std::move(task);
    } catch (...) {
        out->error = std::current_exception();
    }
    // Counted last and on both paths, so done() implies that the value or the error is already in
    // place.
    ++out->deliveries;
}

// An operation the test finishes by hand; it records its token so the test sees cancellation.
template <typename T>
struct Scripted
{
    Completion<T> result;
    // These are pointers because operation() copies the members into its lambda: the coroutine
    // writes through its copies, and the test reads the same flags through this object.
    std::shared_ptr<bool> started = std::make_shared<bool>(false);
    std::shared_ptr<CancellationToken> token = std::make_shared<CancellationToken>();
    // Read only after the completion has arrived, so it has to be set before result.complete().
    std::shared_ptr<bool> throws = std::make_shared<bool>(false);

    CancellableOperation<T> operation() const
    {
        return [r = result, s = started, t = token, th = throws](CancellationToken cancel) {
            return run(r, s, t, th, std::move(cancel));
        };
    }
    // A free coroutine: its frame owns its arguments, whatever becomes of the lambda that started it.
    static QCoro::Task<T> run(Completion<T> result, std::shared_ptr<bool> started,
                              std::shared_ptr<CancellationToken> token, std::shared_ptr<bool> throws,
                              CancellationToken cancel)
    {
        *started = true;
        *token = cancel;
        // The token is recorded but not obeyed. A cancelled operation stays suspended until the
        // test completes it, which is how the tests produce late results.
        T value = co_await result.wait();
        if (*throws)
            throw std::runtime_error("operation failed");
        co_return value;
    }
    // Before the operation starts, this asks a default token, which reports no cancellation.
    bool cancelled() const { return token->isCancelled(); }
};
using ScriptedOperation = Scripted<int>;

// A value with heap parts whose live copies are counted: destroying one twice drives the count
// below zero (and is a double free under the sanitizers).
struct Counted
{
    // Each constructor adds one, the move constructor included, because a moved-from object is
    // still destroyed and takes one off again.
    static inline int live = 0;
    QString text;

    explicit Counted(QString value)
        : text(std::move(value))
    {
        ++live;
    }
    Counted(const Counted &other)
        : text(other.text)
    {
        ++live;
    }
    Counted(Counted &&other) noexcept
        : text(std::move(other.text))
    {
        ++live;
    }
    // Assignment neither creates nor ends an object, so the defaults leave the count right.
    Counted &operator=(const Counted &) = default;
    Counted &operator=(Counted &&) noexcept = default;
    ~Counted() { --live; }
};

// Turns the loop several times because handling one event can post the next. It suits checks that
// something did not happen, where there is no condition to wait for; it moves no time.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

class TimeLimit : public ::testing::Test
{
protected:
    // The default caller token belongs to no source, so those calls can end only by value, error
    // or time.
    std::shared_ptr<Captured<int>> start(std::chrono::milliseconds limit, CancellationToken caller = {})
    {
        auto out = std::make_shared<Captured<int>>();
        capture(withTimeout<int>(limit, op.operation(), caller), out);
        return out;
    }
    ScopedManualClock scoped;
    // Bound to a member of scoped, which must therefore be declared first.
    ManualClock &clock = scoped.clock;
    ScriptedOperation op;
};

TEST_F(TimeLimit, AnOperationThatFinishesFirstDeliversItsValueOnce)
{
    auto out = start(5s);
    clock.advance(1s);
    op.result.complete(7);
    ASSERT_TRUE(processEventsUntil([&] { return out->done(); }));
    EXPECT_EQ(out->value, 7);
    // Now at 11 s, well past the 5 s limit: a timer still armed would fire here and raise
    // deliveries to 2.
    clock.advance(10s);
    settle();
    EXPECT_EQ(out->deliveries, 1);
    EXPECT_FALSE(op.cancelled());
    EXPECT_EQ(clock.pendingSleeps(), 0); // the timer does not outlive the outcome
}

TEST_F(TimeLimit, RunningOutOfTimeCancelsTheOperationAndDropsItsLateValue)
{
    auto out = start(2s);
    settle();
    // One millisecond short of the 2 s limit; the next advance lands exactly on it, which shows
    // that the deadline itself already counts as expired.
    clock.advance(1999ms);
    settle();
    EXPECT_FALSE(out->done());
    clock.advance(1ms);
    ASSERT_TRUE(processEventsUntil([&] { return out->done(); }));
    EXPECT_TRUE(out->failedWith<AsyncTimeoutError>());
    EXPECT_TRUE(op.cancelled());
    // The operation ignored its cancellation and only now finishes. Its value must neither resume
    // the caller again nor replace the recorded timeout.
    op.result.complete(1);
    settle();
    EXPECT_EQ(out->deliveries, 1);
    EXPECT_FALSE(out->value.has_value());
}

TEST_F(TimeLimit, TheOperationsOwnErrorPassesThrough)
{
    *op.throws = true;
    auto out = start(5s);
    // The 0 is never delivered; it only wakes run(), which then sees the flag and throws.
    op.result.complete(0);
    ASSERT_TRUE(processEventsUntil([&] { return out->done(); }));
    EXPECT_FALSE(out->failedWith<AsyncTimeoutError>());
    try {
        std::rethrow_exception(out->error);
    } catch (const std::runtime_error &error) {
        // The text is compared as well as the type, so a wrapped or replaced error would not pass.
        EXPECT_STREQ(error.what(), "operation failed");
    }
}

TEST_F(TimeLimit, CallerCancellationWinsAtOnceAndAnEarlyOneStartsNothing)
{
    CancellationSource caller;
    auto out = start(5s, caller.token());
    settle();
    caller.cancel();
    settle();
    // The caller already has its answer while the operation is still suspended; that one is
    // completed further down.
    EXPECT_TRUE(out->failedWith<OperationCancelled>());
    EXPECT_TRUE(op.cancelled());
    op.result.complete(3);
    clock.advance(10s);
    settle();
    EXPECT_EQ(out->deliveries, 1);

    ScriptedOperation never;
    auto early = std::make_shared<Captured<int>>();
    // The token is cancelled before the call, so the operation is not even invoked, and no timer
    // is left behind either.
    capture(withTimeout<int>(5s, never.operation(), caller.token()), early);
    settle();
    EXPECT_TRUE(early->failedWith<OperationCancelled>());
    EXPECT_FALSE(*never.started);
    EXPECT_EQ(clock.pendingSleeps(), 0);
}

TEST_F(TimeLimit, SimultaneousOutcomesResumeTheCallerExactlyOnce)
{
    // All three land before the caller runs again: the cancellation is delivered synchronously
    // and wins; the operation's value and the timer find nothing left to resume.
    CancellationSource caller;
    auto out = start(2s, caller.token());
    settle();
    op.result.complete(9);
    // Exactly the limit, so the timer is due as well, but no events are processed between here and
    // the cancellation.
    clock.advance(2s);
    caller.cancel();
    settle();
    EXPECT_EQ(out->deliveries, 1);
    EXPECT_TRUE(out->failedWith<OperationCancelled>());

    // The value and the timer due in the same turn: the value was posted first and wins.
    ScriptedOperation second;
    auto out2 = std::make_shared<Captured<int>>();
    capture(withTimeout<int>(2s, second.operation()), out2);
    settle();
    second.result.complete(4);
    clock.advance(2s);
    settle();
    EXPECT_EQ(out2->deliveries, 1);
    EXPECT_EQ(out2->value, 4);
}

// Follows one counted value through each of three ends: delivered, arriving after the timeout, and
// dropped by an operation that throws.
TEST_F(TimeLimit, ANonTrivialValueIsDeliveredOrDroppedWithoutExtraDestruction)
{
    using Page = std::optional<Counted>;
    {
        Scripted<Page> delivered;
        auto out = std::make_shared<Captured<Page>>();
        capture(withTimeout<Page>(5s, delivered.operation()), out);
        settle();
        delivered.result.complete(Counted(QStringLiteral("a page title long enough to live on the heap")));
        ASSERT_TRUE(processEventsUntil([&] { return out->done(); }));
        // The outer optional says that capture() stored something, the inner one is the
        // operation's own result; both must be filled before the text is read.
        ASSERT_TRUE(out->value && *out->value);
        EXPECT_EQ((*out->value)->text, QStringLiteral("a page title long enough to live on the heap"));

        Scripted<Page> late;
        auto timedOut = std::make_shared<Captured<Page>>();
        capture(withTimeout<Page>(2s, late.operation()), timedOut);
        settle();
        clock.advance(2s);
        ASSERT_TRUE(processEventsUntil([&] { return timedOut->done(); }));
        EXPECT_TRUE(timedOut->failedWith<AsyncTimeoutError>());
        // Nobody awaits this value any more, yet its copies must still be destroyed, once each.
        late.result.complete(Counted(QStringLiteral("a late value that nobody receives any more")));
        settle();
        EXPECT_EQ(timedOut->deliveries, 1);
        EXPECT_FALSE(timedOut->value.has_value());

        Scripted<Page> failing;
        *failing.throws = true;
        auto failed = std::make_shared<Captured<Page>>();
        capture(withTimeout<Page>(5s, failing.operation()), failed);
        // run() already holds the value when it throws, so unwinding its frame has to destroy it.
        failing.result.complete(Counted(QStringLiteral("a value the operation drops as it fails")));
        ASSERT_TRUE(processEventsUntil([&] { return failed->done(); }));
        EXPECT_NE(failed->error, nullptr);
        settle();
    }
    // Read after the block, when the Captured and Scripted objects that may hold copies are gone.
    // A positive count would mean a copy that was never destroyed.
    EXPECT_EQ(Counted::live, 0);
}

class SerialGate : public ::testing::Test
{
protected:
    // The gate receives a callable with its own copies of the operation's handles, so the
    // reference is needed only during this call.
    std::shared_ptr<Captured<int>> submit(ScriptedOperation &operation, CancellationToken caller = {})
    {
        auto out = std::make_shared<Captured<int>>();
        capture(gate.run<int>(operation.operation(), caller), out);
        return out;
    }
    ScopedManualClock scoped;
    ManualClock &clock = scoped.clock;
    // The 20 s bound how long a submission waits for the one before it, not how long an operation
    // may run.
    AsyncSerialGate gate{20s};
};

TEST_F(SerialGate, RunsOperationsOneAfterAnotherInSubmissionOrder)
{
    ScriptedOperation a, b, c;
    auto ra = submit(a);
    auto rb = submit(b);
    auto rc = submit(c);
    settle();
    EXPECT_TRUE(*a.started);
    EXPECT_FALSE(*b.started);
    a.result.complete(1);
    // Completing a is what lets b start; c stays behind because it waits for b, not for a.
    ASSERT_TRUE(processEventsUntil([&] { return *b.started; }));
    EXPECT_FALSE(*c.started);
    b.result.complete(2);
    ASSERT_TRUE(processEventsUntil([&] { return *c.started; }));
    c.result.complete(3);
    ASSERT_TRUE(processEventsUntil([&] { return rc->done(); }));
    EXPECT_EQ(ra->value, 1);
    EXPECT_EQ(rb->value, 2);
    EXPECT_EQ(rc->value, 3);
}

TEST_F(SerialGate, AnOverrunningPredecessorIsWaitedForOnlyUpToTheBound)
{
    ScriptedOperation slow, late, next;
    submit(slow);
    auto rLate = submit(late);
    settle();
    // One millisecond below the 20 s bound, so late must still be waiting.
    clock.advance(19999ms);
    settle();
    EXPECT_FALSE(*late.started);
    clock.advance(1ms);
    ASSERT_TRUE(processEventsUntil([&] { return *late.started; }));
    EXPECT_FALSE(slow.cancelled()); // still running beside the late starter

    // The next one waits for the late starter, not for the one that overran.
    submit(next);
    // Only 10 s of the new waiter's 20 s have passed, so the bound cannot be what starts next.
    // Completing slow must not start it either, which leaves late as its predecessor.
    clock.advance(10s);
    slow.result.complete(0);
    settle();
    EXPECT_FALSE(*next.started);
    late.result.complete(5);
    ASSERT_TRUE(processEventsUntil([&] { return *next.started; }));
    EXPECT_EQ(rLate->value, 5);
    // Finished, so no task is left suspended when the test ends (the leak checker would count its frame).
    next.result.complete(0);
    settle();
}

TEST_F(SerialGate, AnErrorReachesOnlyItsCallerAndCancellationStartsTheWaiterAtOnce)
{
    ScriptedOperation failing, after, cancelled;
    *failing.throws = true;
    auto rFailing = submit(failing);
    auto rAfter = submit(after);
    failing.result.complete(0);
    // The predecessor ended with an exception, and that frees the gate just as a value does.
    ASSERT_TRUE(processEventsUntil([&] { return *after.started; }));
    EXPECT_NE(rFailing->error, nullptr);
    EXPECT_FALSE(rAfter->done());

    CancellationSource caller;
    auto rCancelled = submit(cancelled, caller.token());
    settle();
    EXPECT_FALSE(*cancelled.started);
    // The operation after is still running at this point. Cancelling ends the wait for it, and the
    // waiting operation is then started with a token that is already cancelled; unlike
    // withTimeout, the gate does not skip it.
    caller.cancel();
    ASSERT_TRUE(processEventsUntil([&] { return *cancelled.started; }));
    EXPECT_TRUE(cancelled.cancelled());
    EXPECT_FALSE(rCancelled->done()); // run() returns only when the operation has finished
    cancelled.result.complete(8);
    ASSERT_TRUE(processEventsUntil([&] { return rCancelled->done(); }));
    // A cancelled caller still gets what its operation returned; the gate puts no error of its own
    // in its place.
    EXPECT_EQ(rCancelled->value, 8);
    after.result.complete(1);
    ASSERT_TRUE(processEventsUntil([&] { return rAfter->done(); }));
}

} // namespace
