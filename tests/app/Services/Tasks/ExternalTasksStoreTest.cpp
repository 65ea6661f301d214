/*
 * Drives an ExternalTasksStore step by step, with its environment replaced by lambdas of the
 * fixture. A fetch or completion asked for by the store becomes a suspended coroutine whose answer
 * waits in a list, and time moves only through the manual clock. A test therefore starts work with
 * detach, checks the state while that work hangs, then answers it or advances the clock and lets
 * settle() run the resumed coroutines. Checks made without settle() pin down what the store does
 * before it first suspends.
 */
#include "app/Services/Tasks/ExternalTasksStore.h"

#include "core/Services/Async/Async.h"
#include "core/Services/Async/Completion.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingAnalytics.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// The title is built from the id, so two calls with the same provider and id fill the same values
// and the loads holding them can be compared for equality.
ExternalTask task(const QString &provider, const QString &id)
{
    ExternalTask t;
    t.provider = provider;
    t.taskId = id;
    t.title = QStringLiteral("Task ") + id;
    return t;
}

ExternalTasksLoad liveLoad(const QString &provider, QList<ExternalTask> tasks)
{
    return {{{provider, ProviderTasksLoad::live(std::move(tasks))}}};
}

// A coroutine resumed by one event may post further events, so a single pass might stop halfway
// through a chain; five passes give it room to finish.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Fetches and completions answer when the test says so.
class ExternalTasksStoreTest : public ::testing::Test
{
protected:
    // The lambdas capture this and are called later, so the store must not outlive the fixture's
    // members.
    ExternalTasksStoreTest()
    {
        ExternalTasksStore::Environment environment;
        environment.clock = &clock;
        environment.taskProviders = [this] {
            ++providerAsks;
            return QStringList{QStringLiteral("linear")};
        };
        environment.catalogRefresh = [this] { return count(&catalogRefreshes); };
        // The requested provider list is ignored. A QCoro task starts running when called, so the
        // pending answer is in fetches as soon as the store asks, without a turn of the event
        // loop.
        environment.fetch = [this](QStringList) { return held(fetches); };
        environment.complete = [this](ExternalTask) { return heldOutcome(completions); };
        // Read on each call, so a test can switch reduceMotion after the store has been built.
        environment.reduceMotion = [this] { return reduceMotion; };
        store = std::make_unique<ExternalTasksStore>(std::move(environment));
    }
    // Answers what a test left hanging while the store and the clock still exist. Without it the
    // detached coroutines would stay suspended past the end of the test.
    ~ExternalTasksStoreTest() override
    {
        for (auto &fetch : fetches)
            fetch.complete(std::nullopt);
        for (auto &completion : completions)
            completion.complete(ExternalTaskCompleteOutcome::failed);
        settle();
    }

    // Never suspends: the counter has gone up by the time the call returns, so tests can read it
    // straight after detach.
    static QCoro::Task<void> count(int *counter)
    {
        ++*counter;
        co_return;
    }
    // The list takes a copy of the answer and the coroutine waits on its own; completing the copy
    // resumes the wait, so the two share one state. The append must precede the wait, or the test
    // would have nothing to answer.
    static QCoro::Task<std::optional<ExternalTasksLoad>> held(QList<Completion<std::optional<ExternalTasksLoad>>> &list)
    {
        Completion<std::optional<ExternalTasksLoad>> answer;
        list.append(answer);
        co_return co_await answer.wait();
    }
    static QCoro::Task<ExternalTaskCompleteOutcome> heldOutcome(QList<Completion<ExternalTaskCompleteOutcome>> &list)
    {
        Completion<ExternalTaskCompleteOutcome> answer;
        list.append(answer);
        co_return co_await answer.wait();
    }

    // Answers the oldest fetch still held, which lets a test choose between overlapping fetches by
    // their start order. An empty optional plays a client that could not ask. The ASSERT leaves
    // only this helper, not the calling test.
    void answerFetch(std::optional<ExternalTasksLoad> load)
    {
        ASSERT_FALSE(fetches.isEmpty());
        // Taken out of the list before it is answered, so the destructor does not complete it a
        // second time.
        fetches.takeFirst().complete(std::move(load));
        settle();
    }

    test::ManualClock clock;
    test::ScopedRecordingAnalytics analytics;
    QList<Completion<std::optional<ExternalTasksLoad>>> fetches;
    QList<Completion<ExternalTaskCompleteOutcome>> completions;
    bool reduceMotion = false;
    int providerAsks = 0;
    int catalogRefreshes = 0;
    // Declared last and so destroyed first, while the clock, lists and counters that its
    // environment refers to are still alive.
    std::unique_ptr<ExternalTasksStore> store;
};

} // namespace

TEST_F(ExternalTasksStoreTest, OneFetchAtATimeAndAnEqualLoadPublishesNothing)
{
    int changes = 0;
    QObject::connect(store.get(), &ExternalTasksStore::changed, [&changes] { ++changes; });
    detach(store->refresh(), "test");
    detach(store->refresh(), "test");
    EXPECT_EQ(fetches.size(), 1) << "a refresh during a fetch returns at once";
    const ExternalTasksLoad load
        = liveLoad(QStringLiteral("linear"), {task(QStringLiteral("linear"), QStringLiteral("1"))});
    answerFetch(load);
    EXPECT_EQ(store->load(), load);
    EXPECT_EQ(changes, 1);

    // The first fetch has been answered, so this refresh may start another; its equal load must
    // leave the count of changes at 1.
    detach(store->refresh(), "test");
    answerFetch(load);
    EXPECT_EQ(changes, 1);
    detach(store->refresh(), "test");
    answerFetch(std::nullopt);
    EXPECT_EQ(store->load(), load) << "a client that cannot ask keeps the previous load";
    // Four refreshes but three asks: the second call returned while a fetch was held, before it
    // asked for the providers.
    EXPECT_EQ(providerAsks, 3);
}

TEST_F(ExternalTasksStoreTest, AFetchStartedBeforeResetPublishesNothing)
{
    detach(store->refresh(), "test");
    // The first fetch stays in the list after the reset, so its late answer can still be delivered
    // below.
    store->reset();
    detach(store->refresh(), "test");
    ASSERT_EQ(fetches.size(), 2) << "the reset frees the next account's first fetch";
    // The oldest fetch is the one from before the reset. Its load must be dropped even though a
    // newer fetch is running, and that newer one must still be able to publish.
    answerFetch(liveLoad(QStringLiteral("linear"), {task(QStringLiteral("linear"), QStringLiteral("old-account"))}));
    EXPECT_EQ(store->load(), ExternalTasksLoad::empty());
    const ExternalTasksLoad fresh
        = liveLoad(QStringLiteral("linear"), {task(QStringLiteral("linear"), QStringLiteral("new"))});
    answerFetch(fresh);
    EXPECT_EQ(store->load(), fresh);
}

// The fetch is never answered in the body of this test, so the busy state has to end by the clock
// alone: still on at 2999 ms, off at 2999 + 1 = 3000 ms.
TEST_F(ExternalTasksStoreTest, RefreshNowHoldsTheBusyStateForThreeSeconds)
{
    detach(store->refresh(), "test"); // a fetch already runs
    detach(store->refreshNow(), "test");
    EXPECT_TRUE(store->refreshing());
    // A second press while busy joins what is running: the list still holds one fetch.
    detach(store->refreshNow(), "test");
    EXPECT_EQ(fetches.size(), 1);
    clock.advance(std::chrono::milliseconds(2999));
    settle();
    EXPECT_TRUE(store->refreshing());
    clock.advance(std::chrono::milliseconds(1));
    settle();
    EXPECT_FALSE(store->refreshing());
}

TEST_F(ExternalTasksStoreTest, PollingRunsOnceAndEndsWithItsToken)
{
    CancellationSource window;
    detach(store->runPolling(window.token()), "test");
    // The second call must not start a loop of its own; otherwise the catalogue count below would
    // be 2 and each interval would refresh twice.
    detach(store->runPolling(window.token()), "test");
    EXPECT_EQ(catalogRefreshes, 1);
    // Fails if no fetch is held, so it also shows that the round asked for tasks. Answering it
    // before the clock moves leaves the next round free to start a fetch of its own.
    answerFetch(std::nullopt);
    clock.advance(ExternalTasksStore::pollInterval);
    settle();
    EXPECT_EQ(catalogRefreshes, 2);
    answerFetch(std::nullopt);
    window.cancel();
    settle();
    EXPECT_FALSE(store->polling());

    CancellationSource next;
    detach(store->runPolling(next.token()), "test");
    EXPECT_EQ(catalogRefreshes, 3) << "a new loop starts with an immediate catalogue refresh";
    // Cancelled before the held fetch is answered, so that the settle() inside answerFetch lets
    // the loop end while its token's source is still in scope.
    next.cancel();
    answerFetch(std::nullopt);
}

TEST_F(ExternalTasksStoreTest, CompletionOutcomes)
{
    struct Row
    {
        const char *name;
        ExternalTaskCompleteOutcome outcome;
        bool result;
        // Separate from result because a refusal does not always restore the task:
        // notAssignedToYou gives false, yet the task stays gone and no message is shown.
        bool comesBack;
        std::optional<QString> message;
        int events;
    };
    const Row rows[] = {
        {"done", ExternalTaskCompleteOutcome::done, true, false, std::nullopt, 1},
        {"already done", ExternalTaskCompleteOutcome::alreadyDone, true, false, std::nullopt, 1},
        {"not assigned", ExternalTaskCompleteOutcome::notAssignedToYou, false, false, std::nullopt, 0},
        {"not connected", ExternalTaskCompleteOutcome::notConnected, false, true,
         QStringLiteral("Linear isn't connected \u2014 connect it on the Integrations page."), 0},
        {"reauth", ExternalTaskCompleteOutcome::reauthRequired, false, true,
         QStringLiteral("Linear needs you to reconnect it."), 0},
        {"failed", ExternalTaskCompleteOutcome::failed, false, true,
         QStringLiteral("Couldn't mark it done in Linear \u2014 try again."), 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // One store serves all the rows, so the reset keeps the load of one row out of the next.
        store->reset();
        const ExternalTask one = task(QStringLiteral("linear"), QStringLiteral("1"));
        detach(store->refresh(), "test");
        answerFetch(liveLoad(QStringLiteral("linear"), {one}));
        // The sink keeps collecting across rows, so each row is judged by the difference: for
        // "already done" the count goes from 1 to 2, which is one event.
        const int eventsBefore = int(analytics.sink->named(QStringLiteral("external_task_completed")).size());

        std::optional<bool> result;
        // Captures nothing on purpose: parameters are copied into the coroutine frame, while
        // captures would live in the lambda object and could be gone when the coroutine resumes.
        // The pointer target, result, must outlive the run.
        auto run = [](ExternalTasksStore *s, ExternalTask t, std::optional<bool> *out) -> QCoro::Task<void> {
            *out = co_await s->complete(std::move(t));
        };
        detach(run(store.get(), one, &result), "test");
        // Checked before any settle(), so both marks must be set before complete() first suspends.
        EXPECT_TRUE(store->justCompleted().contains(one.id()));
        EXPECT_TRUE(store->completing().contains(one.id()));
        // This beat ends the justCompleted mark and takes the task out of the load, while the
        // provider's answer is still outstanding.
        clock.advance(ExternalTasksStore::doneBeat);
        settle();
        EXPECT_TRUE(store->load().tasks().isEmpty()) << "the task leaves before the provider answers";
        EXPECT_FALSE(store->justCompleted().contains(one.id()));
        // An ASSERT because takeFirst() on an empty list is invalid.
        ASSERT_EQ(completions.size(), 1);
        completions.takeFirst().complete(row.outcome);
        settle();
        // A restored task is expected back once this beat has passed, so the checks have to follow
        // it. Rows without a return go through the same advance.
        clock.advance(ExternalTasksStore::returnBeat);
        settle();
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, row.result);
        EXPECT_EQ(store->load().tasks().size(), row.comesBack ? 1 : 0);
        // Turns the optional error into an optional message, so a row that expects no error
        // compares empty with empty instead of dereferencing nothing.
        EXPECT_EQ(store->completionError() ? std::optional<QString>(store->completionError()->message) : std::nullopt,
                  row.message);
        if (store->completionError()) {
            EXPECT_EQ(store->completionError()->outcome, row.outcome) << "the kind of refusal is kept with its text";
        }
        EXPECT_TRUE(store->completing().isEmpty());
        EXPECT_EQ(int(analytics.sink->named(QStringLiteral("external_task_completed")).size()) - eventsBefore,
                  row.events);
    }
}

TEST_F(ExternalTasksStoreTest, ASecondCompletionOfTheSameTaskIsRefused)
{
    const ExternalTask one = task(QStringLiteral("linear"), QStringLiteral("1"));
    detach(store->refresh(), "test");
    answerFetch(liveLoad(QStringLiteral("linear"), {one}));
    detach(store->complete(one), "test");
    std::optional<bool> second;
    auto run = [](ExternalTasksStore *s, ExternalTask t, std::optional<bool> *out) -> QCoro::Task<void> {
        *out = co_await s->complete(std::move(t));
    };
    detach(run(store.get(), one, &second), "test");
    // An empty optional does not equal false, so this also fails if the refusal had not come back
    // at once; no settle() runs before it.
    EXPECT_EQ(second, false);
    // The clock has not moved yet, so the one request held here also shows that the provider is
    // asked without waiting for the done beat.
    EXPECT_EQ(completions.size(), 1);
    // The first one answered, so it does not outlive the test (a later test waits for every detached task).
    clock.advance(ExternalTasksStore::doneBeat);
    completions.takeFirst().complete(ExternalTaskCompleteOutcome::done);
    settle();
}

// The clock never moves in this test. If a beat were still waited for, the task would not be gone
// before the answer or back after it.
TEST_F(ExternalTasksStoreTest, ReducedMotionSkipsTheBeatsAndAFailureRevivesAFailedProvider)
{
    reduceMotion = true;
    const ExternalTask one = task(QStringLiteral("asana"), QStringLiteral("1"));
    detach(store->refresh(), "test");
    answerFetch(ExternalTasksLoad{{{QStringLiteral("asana"), ProviderTasksLoad::live({one})}}});
    detach(store->complete(one), "test");
    EXPECT_TRUE(store->justCompleted().isEmpty());
    EXPECT_TRUE(store->load().tasks().isEmpty()) << "gone at once, no beat";
    completions.takeFirst().complete(ExternalTaskCompleteOutcome::failed);
    settle();
    EXPECT_EQ(store->load().tasks(), QList<ExternalTask>{one}) << "back without the return beat";
    EXPECT_EQ(store->completionError()->taskId, one.id());
}

TEST_F(ExternalTasksStoreTest, AClearedFailureLeavesTheTaskListed)
{
    reduceMotion = true;
    const ExternalTask one = task(QStringLiteral("linear"), QStringLiteral("1"));
    detach(store->refresh(), "test");
    answerFetch(liveLoad(QStringLiteral("linear"), {one}));
    detach(store->complete(one), "test");
    completions.takeFirst().complete(ExternalTaskCompleteOutcome::reauthRequired);
    settle();
    ASSERT_TRUE(store->completionError().has_value());
    int changes = 0;
    // Connected after the failure has been published, so the counter sees only what clearing the
    // error emits.
    QObject::connect(store.get(), &ExternalTasksStore::changed, [&changes] { ++changes; });
    store->clearCompletionError();
    EXPECT_FALSE(store->completionError().has_value());
    EXPECT_EQ(store->load().tasks(), QList<ExternalTask>{one});
    EXPECT_EQ(changes, 1);
    store->clearCompletionError();
    EXPECT_EQ(changes, 1) << "nothing left to clear, nothing to tell";
}

// Hyphen and underscore both separate words, and each word gets a capital: "some_tool" gives "Some
// Tool". The function is static, so no store or fixture is needed.
TEST(ExternalTasksStoreNames, ProviderNamesFromTheirWords)
{
    EXPECT_EQ(ExternalTasksStore::providerName(QStringLiteral("google-tasks")), QStringLiteral("Google Tasks"));
    EXPECT_EQ(ExternalTasksStore::providerName(QStringLiteral("some_tool")), QStringLiteral("Some Tool"));
}
