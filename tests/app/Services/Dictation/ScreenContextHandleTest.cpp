/*
 * Drives a ScreenContextHandle through waiters that each bring their own time limit, and checks
 * who resumes, when, and with what. Time comes from a ManualClock that moves when a test advances
 * it, while resumption goes through the Qt event loop, so a test alternates clock steps with
 * turns(). A waiter ends with the completed result or, at its limit, with nothing.
 */
#include "app/Services/Dictation/ScreenContextReader.h"
#include "tests/app/Services/Dictation/DictationTestDriving.h"
#include "tests/support/ManualClock.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <thread>

using namespace quillstead;
using namespace std::chrono_literals;

namespace {

DictationScreenPayload payloadTitled(const char *title)
{
    return DictationScreenPayload{QString::fromUtf8(title), QStringLiteral("Some lines"), std::nullopt};
}

// A waiter started now, whose answer lands in `result` once it resumes.
struct PendingWait
{
    // Two levels of optional keep two cases apart: an empty outer one means the waiter is still
    // suspended, an inner nullopt means it resumed and got nothing.
    std::optional<std::optional<DictationScreenPayload>> result;
    // Declared after `result`, because the task is started in the initializer list and is handed
    // `result` to write to, possibly at once.
    QCoro::Task<void> running;

    PendingWait(ScreenContextHandle &handle, std::chrono::milliseconds limit)
        : running(test::storeResult(handle.value(limit), result))
    {
    }
};

// Several rounds, since handling one event may post the next. This leaves the manual clock where
// it is.
void turns()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

TEST(ScreenContextHandleTest, AfterCompletionAWaiterGetsThePayloadWithoutWaiting)
{
    test::ManualClock clock;
    const auto handle = ScreenContextHandle::create(clock);
    handle->complete(payloadTitled("Inbox"));
    handle->complete(payloadTitled("ignored: only the first result counts"));

    PendingWait wait(*handle, 150ms);
    turns();
    ASSERT_TRUE(wait.result.has_value());
    EXPECT_EQ(*wait.result, payloadTitled("Inbox"));
    // An answer that is already there must not start a timer.
    EXPECT_EQ(clock.pendingSleeps(), 0);
}

TEST(ScreenContextHandleTest, ALateReadGivesNothingAtTheLimitAndItsPayloadToALaterWaiter)
{
    test::ManualClock clock;
    const auto handle = ScreenContextHandle::create(clock);

    PendingWait early(*handle, 150ms);
    turns();
    // One millisecond short of the limit, so the next step of 1 ms lands exactly on 150.
    clock.advance(149ms);
    turns();
    EXPECT_FALSE(early.result.has_value()) << "resumed before its limit";
    clock.advance(1ms);
    turns();
    ASSERT_TRUE(early.result.has_value());
    EXPECT_EQ(*early.result, std::nullopt);

    // The clock now stands at 1000 ms. The result is still kept, though the early waiter has gone.
    clock.advance(850ms);
    handle->complete(payloadTitled("Draft"));
    PendingWait later(*handle, 150ms);
    turns();
    ASSERT_TRUE(later.result.has_value());
    EXPECT_EQ(*later.result, payloadTitled("Draft"));
}

TEST(ScreenContextHandleTest, TwoWaitersWithDifferentLimitsAreEachResumedOnce)
{
    test::ManualClock clock;
    const auto handle = ScreenContextHandle::create(clock);
    PendingWait shorter(*handle, 100ms);
    PendingWait longer(*handle, 1000ms);
    turns();

    clock.advance(100ms);
    turns();
    ASSERT_TRUE(shorter.result.has_value());
    EXPECT_EQ(*shorter.result, std::nullopt);
    EXPECT_FALSE(longer.result.has_value());

    handle->complete(payloadTitled("Chat"));
    turns();
    ASSERT_TRUE(longer.result.has_value());
    EXPECT_EQ(*longer.result, payloadTitled("Chat"));
    EXPECT_EQ(clock.pendingSleeps(), 0) << "the longer waiter's timer outlived its answer";

    // Its limit passing afterwards changes nothing.
    clock.advance(2000ms);
    turns();
    EXPECT_EQ(*longer.result, payloadTitled("Chat"));
}

TEST(ScreenContextHandleTest, AReadThatYieldsNothingResumesEveryWaiterWithNothing)
{
    test::ManualClock clock;
    const auto handle = ScreenContextHandle::create(clock);
    PendingWait wait(*handle, 150ms);
    turns();
    handle->complete(std::nullopt);
    turns();
    ASSERT_TRUE(wait.result.has_value());
    EXPECT_EQ(*wait.result, std::nullopt);
    EXPECT_TRUE(handle->isFinished());
}

TEST(ScreenContextHandleTest, ACompletionFromAWorkerThreadResumesTheWaiterOnItsOwnThread)
{
    test::ManualClock clock;
    const auto handle = ScreenContextHandle::create(clock);
    PendingWait wait(*handle, 150ms);
    turns();
    // The lambda holds its own copy of the handle pointer.
    std::thread worker([handle] { handle->complete(payloadTitled("Notes")); });
    worker.join();
    // The join guarantees that complete() has returned, but the resumption may still be queued for
    // this thread. The clock stands still, so the limit cannot end the wait instead.
    for (int i = 0; i < 50 && !wait.result; ++i)
        turns();
    ASSERT_TRUE(wait.result.has_value());
    EXPECT_EQ(*wait.result, payloadTitled("Notes"));
}

TEST(ScreenContextHandleTest, ThePendingWaiterOfADroppedHandleStillEndsAtItsLimit)
{
    test::ManualClock clock;
    auto handle = ScreenContextHandle::create(clock);
    PendingWait wait(*handle, 150ms);
    turns();
    // The test gives up its pointer while the waiter is suspended, so the wait has to end without
    // it.
    handle.reset();
    clock.advance(150ms);
    turns();
    ASSERT_TRUE(wait.result.has_value());
    EXPECT_EQ(*wait.result, std::nullopt);
}

TEST(ScreenContextHandleTest, TheNullReaderStartsNothing)
{
    NullScreenContextReader reader;
    EXPECT_EQ(reader.start(true), nullptr);
    EXPECT_EQ(reader.start(false), nullptr);
}

} // namespace
