/*
 * Runs the view model against a scripted backend and a manual clock, to check how it follows a
 * gathering run and handles the user's reviews. A start or an attach brings the first copy of a
 * run, and later polls take the next scripted answer until the run is finished. Reviews change the
 * copy on screen before the backend replies, and are rolled back if it refuses. Time moves only
 * when a test advances it, so each test first waits until the view model is asleep between polls
 * or has settled.
 */
#include "tests/app/Main/GettingToKnowYou/GatherFixture.h"

#include <QJsonDocument>

#include <gtest/gtest.h>
#include <map>

using namespace quillstead;
using namespace quillstead::test;
using devbackend::GatherCue;
using devbackend::ScriptedAnswer;

namespace {

// The target expected for a poll. The run id travels in the query, which sets a poll apart from
// the POST that starts a run on the same path.
const std::string fetchRun1 = "/v1/user/memory/gather?run_id=run-1";

TEST(ContextGatherViewModel, StartFollowsTheRunFromReadingToReview)
{
    GatherFixture f;
    devbackend::scriptGatherStart(f.backend, GatherCue::queued);
    devbackend::scriptGatherRuns(f.backend,
                                 {GatherCue::readingNothing, GatherCue::readingWithDiscoveries, GatherCue::done});
    ContextGatherViewModel &vm = f.make();
    // Reading is also what is shown before there is any run.
    EXPECT_EQ(vm.act(), GatherAct::reading);
    vm.start(GatherTrigger::signup, true);
    // Waits for the sleep as well as the run: the next poll is then scheduled, and moving the
    // clock can wake it.
    ASSERT_TRUE(processEventsUntil([&] { return vm.run().has_value() && f.clock.pendingSleeps() > 0; }));
    EXPECT_EQ(vm.run()->statusRaw, QStringLiteral("queued"));
    EXPECT_EQ(f.targets(), std::vector<std::string>{"/v1/user/memory/gather"}) << "the first fetch waits 1.5 s";
    const auto start = QJsonDocument::fromJson(QByteArray::fromStdString(f.backend.requests().back().body)).object();
    // Compares the whole object, so an extra or missing field in the request body fails as well.
    EXPECT_EQ(start, QJsonObject({{"trigger", "signup"}, {"enabled", true}}));
    EXPECT_EQ(f.clock.requestedSleeps().back(), ContextGatherViewModel::pollInterval);

    // Each poll takes the next scripted answer: a run still reading with nothing found stays in
    // reading, one with discoveries moves to finding, and the finished one moves to review.
    ASSERT_TRUE(f.nextPoll());
    EXPECT_EQ(vm.act(), GatherAct::reading);
    ASSERT_TRUE(f.nextPoll());
    EXPECT_EQ(vm.act(), GatherAct::finding);
    ASSERT_TRUE(f.nextPoll());
    EXPECT_EQ(vm.act(), GatherAct::review);
    EXPECT_EQ(vm.run()->facts.size(), 5);
    EXPECT_EQ(f.targets(), (std::vector<std::string>{"/v1/user/memory/gather", fetchRun1, fetchRun1, fetchRun1}));
    EXPECT_EQ(f.clock.pendingSleeps(), 0) << "a finished run is not fetched again";
    // The event is recorded once, although four answers about the same run came in.
    EXPECT_EQ(f.eventNames(), QStringList{"context_gather_completed"});
    EXPECT_FALSE(vm.failedToLoad());
}

TEST(ContextGatherViewModel, StartOutcomes)
{
    struct Row
    {
        const char *name;
        std::vector<ScriptedAnswer> start;
        bool failedToLoad;
        std::optional<GatherAct> act; // none: no run
        QStringList events;
    };
    // An error status, a broken connection and a run without an id all count as failures. A proper
    // answer that holds no run does not, and leaves nothing on screen. A run skipped at once is
    // already finished, so it goes straight to review and records its completion.
    const Row rows[] = {
        {"refused with 500", {{500, "{}"}}, true, std::nullopt, {}},
        {"broken off after the headers", {ScriptedAnswer::dropped()}, true, std::nullopt, {}},
        {"a run without its id", {devbackend::gatherStartAnswer(GatherCue::withoutId)}, true, std::nullopt, {}},
        {"no run", {devbackend::gatherStartAnswer(GatherCue::noRun)}, false, std::nullopt, {}},
        {"skipped at once",
         {devbackend::gatherStartAnswer(GatherCue::skippedOptedOut)},
         false,
         GatherAct::review,
         {"context_gather_completed"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new fixture for each row, so requests, events and sleeps from one outcome cannot count
        // towards the next.
        GatherFixture f;
        devbackend::scriptMemoryAnswers(f.backend, "POST /v1/user/memory/gather", row.start);
        ContextGatherViewModel &vm = f.make();
        vm.start(GatherTrigger::manual, true);
        ASSERT_TRUE(f.settleAfter(1));
        EXPECT_EQ(vm.failedToLoad(), row.failedToLoad);
        EXPECT_EQ(vm.run().has_value(), row.act.has_value());
        // Without a run there is no act worth comparing, since act() then gives its starting
        // value.
        if (row.act) {
            EXPECT_EQ(vm.act(), *row.act);
        }
        EXPECT_EQ(f.eventNames(), row.events);
        EXPECT_EQ(f.clock.pendingSleeps(), 0) << "nothing is polled";
        EXPECT_EQ(f.targets().size(), 1u);
        // Only the skipped row records an event, and the check also keeps events[0] from being
        // read on an empty list.
        if (!row.events.isEmpty()) {
            EXPECT_EQ(f.events[0].second.value("skipped"), true);
        }
    }
}

TEST(ContextGatherViewModel, AttachFetchesAtOnceAndFailuresOnlyCountWithoutARun)
{
    GatherFixture f;
    // The answers are used up in order, one for each fetch: refused, a run still reading, broken
    // off, no run, and finally the finished run.
    std::vector<ScriptedAnswer> answers{
        ScriptedAnswer{500, "{}"}, devbackend::gatherFetchAnswer(GatherCue::readingNothing), ScriptedAnswer::dropped()};
    answers.push_back(devbackend::gatherFetchAnswer(GatherCue::noRun));
    answers.push_back(devbackend::gatherFetchAnswer(GatherCue::done));
    devbackend::scriptMemoryAnswers(f.backend, "GET /v1/user/memory/gather", answers);
    ContextGatherViewModel &vm = f.make();
    vm.attach(QStringLiteral("run-1"));
    ASSERT_TRUE(f.settleAfter(1));
    EXPECT_EQ(f.targets(), std::vector<std::string>{fetchRun1}) << "attach fetches without waiting";
    EXPECT_TRUE(vm.failedToLoad()) << "a failed fetch before any run";
    EXPECT_FALSE(vm.run());

    // The failure did not end the polling: another fetch follows although no run has been seen
    // yet.
    ASSERT_TRUE(f.nextPoll());
    EXPECT_FALSE(vm.failedToLoad()) << "the next success clears it";
    ASSERT_TRUE(vm.run());

    ASSERT_TRUE(f.nextPoll());
    EXPECT_FALSE(vm.failedToLoad()) << "a failed fetch with a run on screen is ignored";
    EXPECT_EQ(vm.run()->phase, QStringLiteral("reading"));

    ASSERT_TRUE(f.nextPoll());
    EXPECT_EQ(vm.run()->phase, QStringLiteral("reading")) << "an answer without a run keeps the run shown";

    // Attaching to the run followed already changes nothing.
    vm.attach(QStringLiteral("run-1"));
    // Takes the fifth and last answer. Had the second attach started the run over, it would have
    // fetched at once and the total below would be more than five.
    ASSERT_TRUE(f.nextPoll());
    EXPECT_EQ(vm.act(), GatherAct::review);
    EXPECT_EQ(f.targets().size(), 5u);
}

TEST(ContextGatherViewModel, CancellingOrDestroyingDuringTheWaitFetchesNothingMore)
{
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "cancelled");
        GatherFixture f;
        devbackend::scriptGatherStart(f.backend, GatherCue::readingNothing);
        ContextGatherViewModel &vm = f.make();
        vm.start(GatherTrigger::signup, true);
        // Stops in the middle of the wait between two fetches, the point where an abandoned poll
        // could still wake up and send a request.
        ASSERT_TRUE(processEventsUntil([&] { return f.clock.pendingSleeps() > 0; }));
        if (destroy) {
            // The reference vm is dangling from here on, so the rest of the loop uses only the
            // fixture.
            f.vm.reset();
        } else {
            vm.cancelPoll();
            EXPECT_FALSE(vm.hasPollTask());
        }
        // Three intervals, so a poll that survived would be well past due.
        f.clock.advance(ContextGatherViewModel::pollInterval * 3);
        // Lets detached work run to its end before the requests are counted; otherwise a late
        // fetch could slip in after the check.
        ASSERT_TRUE(processEventsUntil([] { return detachedTasksRunning() == 0; }));
        // The one request is the start itself.
        EXPECT_EQ(f.targets().size(), 1u);
    }
}

// A finished run with its facts on screen, ready for review.
ContextGatherViewModel &reviewable(GatherFixture &f)
{
    devbackend::scriptGatherRuns(f.backend, {GatherCue::done});
    ContextGatherViewModel &vm = f.make();
    vm.attach(QStringLiteral("run-1"));
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a reference.
    EXPECT_TRUE(f.settleAfter(1));
    // Drops the fetch made by attach, so that tests see only the requests their reviews send. The
    // view model returned belongs to the fixture and must not be used after it.
    f.backend.clearRequests();
    return vm;
}

const GatherFact &factOf(const ContextGatherViewModel &vm, const QString &key)
{
    // The run must be present and hold the key, because the result of the search is dereferenced
    // unchecked. The reference points into the run's own facts, so callers look the fact up again
    // after each step rather than keep it.
    return *std::find_if(vm.run()->facts.cbegin(), vm.run()->facts.cend(),
                         [&](const GatherFact &fact) { return fact.key == key; });
}

TEST(ContextGatherViewModel, ReviewsShowAtOnceAndGoToTheirRoutes)
{
    GatherFixture f;
    ContextGatherViewModel &vm = reviewable(f);
    vm.review(GatherReview::confirm(QStringLiteral("role")));
    // No events have been processed since the review, so this state comes from the view model
    // itself and not from the backend.
    EXPECT_EQ(factOf(vm, "role").stateRaw, QStringLiteral("confirmed")) << "before the answer";
    // The spaces and the line break around the text are there to be trimmed, both on screen and in
    // the request.
    vm.review(GatherReview::edit(QStringLiteral("standup"), QStringLiteral("  Holds a stand-up at 9:30 \n")));
    EXPECT_EQ(factOf(vm, "standup").text, QStringLiteral("Holds a stand-up at 9:30"));
    vm.review(GatherReview::remove(QStringLiteral("launch")));
    vm.review(GatherReview::confirm(QStringLiteral("hint"))) /* no fact id: nothing */;
    // Four is the fetch made by attach plus one request for each of the three reviews that have a
    // fact id; clearing the recorded requests does not restart this count.
    ASSERT_TRUE(f.settleAfter(4));
    EXPECT_EQ(vm.reviews().size(), 3);
    EXPECT_FALSE(vm.reviewError());
    // The three go at once; their order on the wire is not fixed.
    std::map<std::string, std::string> bodies;
    // Keyed by method and path, so each body can be looked up whatever order the requests arrived
    // in.
    for (const auto &request : f.backend.requests())
        bodies[request.method + " " + request.path] = request.body;
    EXPECT_EQ(bodies.size(), 3u);
    EXPECT_TRUE(bodies.count("POST /v1/user/memory/facts/f-role/confirm"));
    EXPECT_TRUE(bodies.count("DELETE /v1/user/memory/facts/f-launch"));
    EXPECT_EQ(
        QJsonDocument::fromJson(QByteArray::fromStdString(bodies["PATCH /v1/user/memory/facts/f-standup"])).object(),
        QJsonObject({{"text", "Holds a stand-up at 9:30"}}))
        << "the edit sends the trimmed text the screen shows";

    // Forgetting everything is a single DELETE on the run, not one for each fact, which brings the
    // count from four to five.
    vm.review(GatherReview::forgetAll());
    ASSERT_TRUE(f.settleAfter(5));
    EXPECT_EQ(f.backend.requests().back().method + " " + f.backend.requests().back().path,
              "DELETE /v1/user/memory/gather/run-1");
    EXPECT_EQ(factOf(vm, "tone").stateRaw, QStringLiteral("known")) << "forget all leaves known facts";
}

TEST(ContextGatherViewModel, ARefusedReviewRollsBackWithTheReviewError)
{
    struct Row
    {
        const char *name;
        std::string route;
        std::vector<ScriptedAnswer> answers;
        GatherReview review;
    };
    // A review succeeds only on a usable answer: an edit answered with 200 but no fact is rolled
    // back like a 500, and a 404 on a delete counts as a refusal even though the fact is gone from
    // the backend's side.
    const Row rows[] = {
        {"edit refused with 500",
         "PATCH /v1/user/memory/facts/{id}",
         {{500, "{}"}},
         GatherReview::edit("role", "Leads design")},
        {"edit refused with 404",
         "PATCH /v1/user/memory/facts/{id}",
         {{404, "{}"}},
         GatherReview::edit("role", "Leads design")},
        {"edit answered with no fact",
         "PATCH /v1/user/memory/facts/{id}",
         {{200, "{}"}},
         GatherReview::edit("role", "Leads design")},
        {"edit broken off after the headers",
         "PATCH /v1/user/memory/facts/{id}",
         {ScriptedAnswer::dropped()},
         GatherReview::edit("role", "Leads design")},
        {"confirm refused", "POST /v1/user/memory/facts/{id}/confirm", {{500, "{}"}}, GatherReview::confirm("role")},
        {"delete refused", "DELETE /v1/user/memory/facts/{id}", {{500, "{}"}}, GatherReview::remove("role")},
        {"delete not found", "DELETE /v1/user/memory/facts/{id}", {{404, "{}"}}, GatherReview::remove("role")},
        {"forget all refused", "DELETE /v1/user/memory/gather/{id}", {{404, "{}"}}, GatherReview::forgetAll()},
        {"forget all refused with 500", "DELETE /v1/user/memory/gather/{id}", {{500, "{}"}}, GatherReview::forgetAll()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        GatherFixture f;
        ContextGatherViewModel &vm = reviewable(f);
        // A full copy, not a reference, because the review changes the run in place and the
        // rollback is compared with this state.
        const GatherRun before = *vm.run();
        devbackend::scriptMemoryAnswers(f.backend, row.route, row.answers);
        vm.review(row.review);
        // Shows that the review really changed the run first; without this, the equality after the
        // rollback would also hold for a review that did nothing.
        EXPECT_NE(*vm.run(), before);
        ASSERT_TRUE(processEventsUntil([&] { return vm.reviewError().has_value(); }));
        EXPECT_EQ(vm.reviewError(), ContextGatherViewModel::reviewFailureMessage);
        EXPECT_EQ(*vm.run(), before);
        // A refused review is dropped from the list too, so it is not laid over later copies of
        // the run.
        EXPECT_TRUE(vm.reviews().isEmpty());

        // The next review that changes the run clears the error; one that changes nothing leaves it.
        vm.review(GatherReview::confirm(QStringLiteral("launch")));
        vm.review(GatherReview::confirm(QStringLiteral("launch")));
        // No events are processed between the reviews and this check, so it is the act of
        // reviewing that clears the error, not a successful answer.
        EXPECT_FALSE(vm.reviewError());
    }
}

TEST(ContextGatherViewModel, IdsTheClientRefusesRollBackWithoutARequest)
{
    // As path segments, "." and ".." are resolved away in a URL: facts/../confirm would become
    // confirm, a different route. Such ids must therefore stop at the client.
    for (const char *id : {"", ".", ".."}) {
        SCOPED_TRACE(id);
        GatherFixture f;
        // The same id serves as run id and fact id, so confirming the fact and forgetting the run
        // both meet it. The status is done, so no poll adds a request of its own.
        const std::string run = R"({"enabled":true,"run":{"run_id":")" + std::string(id)
            + R"(","status":"done","facts":[{"key":"k","fact_id":")" + id + R"(","text":"t"}]}})";
        devbackend::scriptMemoryAnswers(f.backend, "GET /v1/user/memory/gather", {ScriptedAnswer{200, run}});
        ContextGatherViewModel &vm = f.make();
        // The id given here only names the run to fetch. Forgetting the run uses the id from the
        // answer, which is why it is refused even though "x" would be acceptable.
        vm.attach(QStringLiteral("x"));
        ASSERT_TRUE(f.settleAfter(1));
        f.backend.clearRequests();
        for (const GatherReview &review : {GatherReview::confirm("k"), GatherReview::forgetAll()}) {
            const GatherRun before = *vm.run();
            vm.review(review);
            ASSERT_TRUE(processEventsUntil([&] { return vm.reviewError().has_value(); }));
            EXPECT_EQ(*vm.run(), before);
        }
        // Covers both reviews: each one changed the run and was rolled back without anything
        // reaching the backend.
        EXPECT_TRUE(f.backend.requests().empty());
    }
}

TEST(ContextGatherViewModel, AReviewMadeWhileLiveStaysOverLaterCopies)
{
    GatherFixture f;
    std::string live = devbackend::gatherRunJson(GatherCue::done);
    // Turns the finished run into a live one that already has all its facts. The 15 is the length
    // of "status":"done" with its quotes and colon (8 + 1 + 6). If the text were not found,
    // replace would throw, so the JSON must be written without spaces here.
    live.replace(live.find(R"("status":"done")"), 15, R"("status":"running")");
    const ScriptedAnswer liveAnswer{200, R"({"enabled":true,"run":)" + live + "}"};
    devbackend::scriptMemoryAnswers(f.backend, "GET /v1/user/memory/gather",
                                    {liveAnswer, liveAnswer, devbackend::gatherFetchAnswer(GatherCue::done)});
    ContextGatherViewModel &vm = f.make();
    vm.attach(QStringLiteral("run-1"));
    ASSERT_TRUE(processEventsUntil([&] { return vm.run().has_value() && f.clock.pendingSleeps() > 0; }));
    vm.review(GatherReview::remove(QStringLiteral("role")));
    // Two requests are the first fetch and the DELETE. The single task left is the poll loop, so
    // the removal has been answered before the next copy arrives, and must hold even after its own
    // request is finished.
    ASSERT_TRUE(processEventsUntil([&] { return f.targets().size() >= 2 && detachedTasksRunning() == 1; }));
    // The backend still reports the fact as new; every copy shown keeps the removal.
    ASSERT_TRUE(f.nextPoll());
    EXPECT_EQ(factOf(vm, "role").stateRaw, QStringLiteral("removed"));
    ASSERT_TRUE(f.nextPoll());
    EXPECT_EQ(vm.act(), GatherAct::review);
    EXPECT_EQ(factOf(vm, "role").stateRaw, QStringLiteral("removed"));
    // The review was laid over two later copies, yet it is still held only once.
    EXPECT_EQ(vm.reviews().size(), 1);
}

TEST(ContextGatherViewModel, TheReviewEventGoesOnceAndOnlyForADoneRun)
{
    GatherFixture f;
    devbackend::scriptGatherStart(f.backend, GatherCue::readingNothing);
    devbackend::scriptGatherRuns(f.backend, {GatherCue::done});
    ContextGatherViewModel &vm = f.make();
    // Called before there is any run; like the call on the live run below, it must record nothing
    // and must not use up the one event.
    vm.finishReview();
    vm.start(GatherTrigger::signup, true);
    ASSERT_TRUE(processEventsUntil([&] { return vm.run().has_value(); }));
    vm.finishReview();
    EXPECT_TRUE(f.eventNames().isEmpty()) << "a live run records nothing";
    ASSERT_TRUE(f.nextPoll());
    vm.review(GatherReview::confirm(QStringLiteral("role")));
    vm.review(GatherReview::remove(QStringLiteral("launch")));
    // The first call records the event and the second finds it already sent.
    vm.finishReview();
    vm.finishReview();
    // ASSERT, because events[1] below may only be read if both events are there.
    ASSERT_EQ(f.eventNames(), (QStringList{"context_gather_completed", "context_gather_reviewed"}));
    const AnalyticsProperties reviewed = f.events[1].second;
    EXPECT_EQ(reviewed.value("trigger"), QStringLiteral("signup"));
    // All five facts count, including the removed one; the confirmed and removed totals are
    // reported beside it, one each.
    EXPECT_EQ(reviewed.value("fact_count").toLongLong(), 5) << "removed facts count here";
    EXPECT_EQ(reviewed.value("facts_confirmed").toLongLong(), 1);
    EXPECT_EQ(reviewed.value("facts_removed").toLongLong(), 1);
    EXPECT_EQ(reviewed.value("forgot_all"), false);
    EXPECT_EQ(f.events[0].second.value("fact_count").toLongLong(), 5) << "completion counted before the removal";
}

} // namespace
