/*
 * Checks how speech models are loaded in the background: a queue that lets one compile run at a
 * time, a store that holds the state of each compute path, a loader that brings a pipeline into
 * that store, and a delayed release of retired objects. Loads are coroutines that wait on
 * completions the test finishes by hand, so each stage can be held open and looked at. Because
 * they resume through the Qt event loop, spin() must follow a completion or clock step before its
 * effect is visible.
 */
#include "app/Services/Voice/PipelineLoading.h"
#include "app/Services/Voice/DeferredRelease.h"

#include "core/Services/Async/Async.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScriptedSpeechRuntime.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace quillstead;
using namespace std::chrono_literals;

namespace {

using S = TranscriptionPathState;

void spin()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The completions are the test's, passed by pointer: GCC 12 destroyed a coroutine's by-value copy
// of one twice (the sanitized build saw its shared state freed under the test's list).
QCoro::Task<int> recordThenWait(int id, Completion<bool> *finish, QList<int> &order)
{
    // Recorded before the wait, so the list shows when each job got the slot and not when it
    // finished.
    order.append(id);
    co_await finish->wait();
    co_return id;
}

QCoro::Task<void> holdSlot(NeuralEngineCompileQueue &queue, int id, Completion<bool> *finish, QList<int> &order)
{
    // A named local lives in this coroutine's frame until run() is done; the job may start long
    // after this call was made.
    const std::function<QCoro::Task<int>()> work = [id, finish, &order] { return recordThenWait(id, finish, order); };
    co_await queue.run<int>(work);
}

} // namespace

TEST(NeuralEngineCompileQueue, HandsTheSlotOnInArrivalOrder)
{
    NeuralEngineCompileQueue queue;
    QList<int> order;
    // Sized once and never grown, because the waiting jobs hold pointers to its elements.
    QList<Completion<bool>> finish(4);
    for (int id = 0; id < 3; ++id)
        detach(holdSlot(queue, id, &finish[id], order), "holder");
    spin();
    EXPECT_EQ(order, QList<int>{0});
    finish[0].complete(true);
    // Job 0 is finished but the slot has not been passed on yet. The newcomer must not slip into
    // that gap ahead of 1 and 2.
    detach(holdSlot(queue, 3, &finish[3], order), "late"); // arrives between hand-offs
    spin();
    EXPECT_EQ(order, (QList<int>{0, 1}));
    finish[1].complete(true);
    spin();
    EXPECT_EQ(order, (QList<int>{0, 1, 2}));
    finish[2].complete(true);
    // Completed before job 3 has even started, so its wait ends at once, and it runs and finishes
    // within the same spin.
    finish[3].complete(true);
    spin();
    EXPECT_EQ(order, (QList<int>{0, 1, 2, 3}));
    EXPECT_FALSE(queue.isCompiling());
}

TEST(ActivePipeStore, TheNeuralEnginePathStartsFromAvailabilityAndTier)
{
    // Availability is decided first: without the hardware the path is unsupported even when the
    // tier enables it. The fast path starts loading in each case.
    const struct
    {
        const char *name;
        bool available, enabled;
        S expected;
    } rows[] = {
        {"noNeuralEngine", false, true, S::unsupported},
        {"lightTier", true, false, S::skipped},
        {"fullTier", true, true, S::loading},
    };
    for (const auto &row : rows) {
        ActivePipeStore store(TranscriptionComputePath::cpuOnly, row.available, row.enabled);
        EXPECT_EQ(store.state().neuralEngine, row.expected) << row.name;
        EXPECT_EQ(store.state().fast, S::loading) << row.name;
    }
}

struct LoaderFixture : ::testing::Test
{
    BackgroundPipeLoader::Load load()
    {
        // The lambda is no coroutine itself. It passes the fixture to a static one as an argument,
        // so the running load does not depend on the lambda's captures.
        return [this]() -> QCoro::Task<std::shared_ptr<SpeechPipeline>> { return awaitLoad(this); };
    }
    static QCoro::Task<std::shared_ptr<SpeechPipeline>> awaitLoad(LoaderFixture *self)
    {
        ++self->loads;
        // The copy shares its state with the fixture's member, and it keeps this load on its own
        // completion when a test later assigns a new one.
        const Completion<bool> done = self->finish;
        const bool ok = co_await done.wait();
        // The message has two lines so that a test can see that only the first becomes the failure
        // reason.
        if (!ok)
            throw std::runtime_error("compile failed\nstack");
        co_return std::shared_ptr<SpeechPipeline>(self->pipe); // a copy: QCoro moves from an lvalue
    }

    test::ScopedManualClock clock;
    ActivePipeStore store{TranscriptionComputePath::cpuOnly, true, true};
    test::ScriptedSpeechRuntime runtime;
    std::shared_ptr<SpeechPipeline> pipe = std::make_shared<test::ScriptedSpeechRuntime::Pipeline>(runtime, false);
    Completion<bool> finish;
    int loads = 0;
};

TEST_F(LoaderFixture, TheSoftDeadlineMarksTimedOutAndALateLoadStillLands)
{
    auto loader = std::make_shared<BackgroundPipeLoader>(store, clock.clock, 1800, load());
    loader->start();
    // The second start() does nothing while a load is running, hence one load below.
    loader->start();
    spin();
    EXPECT_EQ(loads, 1);
    clock.clock.advance(1800s);
    spin();
    // The deadline only marks the state and does not stop the load, so the completion that follows
    // still makes the pipeline active.
    EXPECT_EQ(store.state().neuralEngine, S::timedOut);
    finish.complete(true);
    spin();
    EXPECT_EQ(store.state().neuralEngine, S::ready);
    EXPECT_EQ(store.state().activePath, TranscriptionComputePath::neuralEngine);
    EXPECT_EQ(store.active(), pipe);
}

TEST_F(LoaderFixture, AFailureGivesItsFirstLineAndACancelledLoadChangesNothing)
{
    auto loader = std::make_shared<BackgroundPipeLoader>(store, clock.clock, 1800, load());
    loader->start();
    spin();
    finish.complete(false);
    spin();
    EXPECT_EQ(store.state().neuralEngine, S::failed);
    EXPECT_EQ(store.state().neuralEngineFailureReason, QStringLiteral("compile failed"));
    EXPECT_EQ(clock.clock.pendingSleeps(), 0) << "the deadline stops with the load";

    ActivePipeStore other(TranscriptionComputePath::cpuOnly, true, true);
    // The first completion is already used up, so this load gets a fresh one, and a second store
    // keeps the failed state out of the way.
    finish = Completion<bool>();
    auto cancelled = std::make_shared<BackgroundPipeLoader>(other, clock.clock, 1800, load());
    cancelled->start();
    spin();
    cancelled->cancel();
    // The load itself still finishes with success, but after cancel() its result must not reach
    // the store.
    finish.complete(true);
    spin();
    EXPECT_EQ(other.state().neuralEngine, S::loading);
    EXPECT_EQ(other.active(), nullptr);
    cancelled->start(); // after cancel() a start begins afresh
    spin();
    // One load failed, one was cancelled, and the third came from starting again after the cancel.
    EXPECT_EQ(loads, 3);
}

TEST(DeferredRelease, KeepsARetiredObjectForTheGracePeriod)
{
    std::function<void()> scheduled;
    double asked = 0;
    DeferredRelease later(5.0, [&](double seconds, std::function<void()> work) {
        asked = seconds;
        scheduled = std::move(work);
    });
    auto object = std::make_shared<int>(7);
    std::weak_ptr<int> watch = object;
    // The only owning pointer is handed over, so from here the weak pointer tells whether the
    // object is still kept.
    later.retire(std::move(object));
    EXPECT_EQ(asked, 5.0);
    EXPECT_FALSE(watch.expired());
    // Calling the stored work stands for the end of the five seconds. The work still exists
    // afterwards, so the object must be let go when it runs and not when it is destroyed.
    scheduled();
    EXPECT_TRUE(watch.expired());

    // A scheduler may also run the work before it returns; the object is then gone by the next
    // statement.
    DeferredRelease atOnce(5.0, [](double, std::function<void()> work) { work(); });
    auto second = std::make_shared<int>(8);
    std::weak_ptr<int> watchSecond = second;
    atOnce.retire(std::move(second));
    EXPECT_TRUE(watchSecond.expired());
}
