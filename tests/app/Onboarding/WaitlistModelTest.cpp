/*
 * Follows the waitlist screen's model as it polls the instance's state, keeps the queue snapshot
 * in the flow and leaves once the account is no longer queued. Tests script the backend's answers,
 * call appear to start checking, then move a hand-driven clock to reach the next check. Because
 * answers arrive asynchronously, a wait for the check to end comes before its results are read.
 * The two actions a person can take, dictating meanwhile and claiming the seat, are called
 * directly without polling.
 */
#include "app/Onboarding/WaitlistModel.h"
#include "app/Services/Onboarding/CoordinatorKeys.h"
#include "tests/app/Onboarding/OnboardingStandIn.h"
#include "tests/support/QtPrinters.h"

using namespace quillstead;
using namespace quillstead::test;
using namespace std::chrono_literals;
using Step = OnboardingScreenFlow::Step;

namespace {

class WaitlistModelTest : public OnboardingStandIn
{
protected:
    WaitlistModelTest() { pollInterval = WaitlistRules::pollInterval; }
    WaitlistModel model{flow, instance};
};

TEST_F(WaitlistModelTest, ChecksAtOnceThenThirtySecondsAfterEachCheck)
{
    devbackend::setInstanceStatus(backend, "waitlisted");
    model.appear();
    // True straight after appear, before any event runs: the first check does not wait for an
    // interval.
    EXPECT_TRUE(model.checking());
    EXPECT_EQ(model.railLabel(), QStringLiteral("checking now"));
    ASSERT_TRUE(waitFor([&] { return !model.checking(); }));
    ASSERT_TRUE(flow.snapshot);
    EXPECT_EQ(flow.snapshot->position, devbackend::waitlistPosition);
    EXPECT_EQ(flow.noted, flow.snapshot);
    EXPECT_FALSE(model.admitted());
    EXPECT_EQ(model.railLabel(), QStringLiteral("updated 0s ago"));
    // A check from the waitlist must only read the state, so the request may not carry a wake
    // parameter.
    EXPECT_EQ(backend.requests().front().params.count("wake"), 0u);

    // 12 s and then 18 s make up the interval. The label moves in between without a new request,
    // which the read count of 1 confirms.
    clock.clock.advance(12s);
    ASSERT_TRUE(waitFor([&] { return model.railLabel() == QStringLiteral("updated 12s ago"); }));
    EXPECT_EQ(instanceReads(), 1);
    ASSERT_TRUE(advanceToRead(18s));
    EXPECT_EQ(instanceReads(), 2);
    EXPECT_TRUE(flow.moves.filter(QStringLiteral("jump")).isEmpty());
}

TEST_F(WaitlistModelTest, AFailedCheckIsSilentAndKeepsCountingFromTheLastSuccess)
{
    devbackend::scriptInstanceStatuses(backend, {"!503", "waitlisted", "!502"});
    model.appear();
    ASSERT_TRUE(waitFor([&] { return !model.checking(); }));
    // A failure leaves no time to count from, so the label still waits for a first success.
    EXPECT_EQ(model.railLabel(), QStringLiteral("waiting for first check"));
    EXPECT_EQ(flow.snapshot, std::nullopt);
    EXPECT_TRUE(flow.moves.isEmpty());

    ASSERT_TRUE(advanceToRead(30s));
    ASSERT_TRUE(waitFor([&] { return model.lastChecked().has_value() && !model.checking(); }));
    ASSERT_TRUE(advanceToRead(30s));
    ASSERT_TRUE(waitFor([&] { return !model.checking(); }));
    // The third check failed 30 s after the last success, and 35 s more make 65. Had the failure
    // reset the count, the label would say 35.
    clock.clock.advance(35s);
    ASSERT_TRUE(waitFor([&] { return model.railLabel() == QStringLiteral("updated 65s ago"); }));
    EXPECT_TRUE(flow.snapshot.has_value()); // kept through the failure
}

TEST_F(WaitlistModelTest, AnAdmittedSeatShowsItsClaimWindowRedrawnOnceAMinute)
{
    // 09:00:00 now; the seat must be claimed by 10:00:30.
    devbackend::setAdmitExpiresAt(backend, "2026-01-15T10:00:30Z");
    devbackend::scriptInstanceStatuses(backend, {"admitted", "admitted", "waitlisted"});
    model.appear();
    ASSERT_TRUE(waitFor([&] { return model.admitted(); }));
    // One hour and 30 seconds remain, shown as whole hours.
    EXPECT_EQ(model.claimWindowText(), QStringLiteral("1h left to claim it"));
    ASSERT_TRUE(advanceToRead(45s)); // the second check, 30 s after the first
    ASSERT_TRUE(waitFor([&] { return !model.checking(); }));
    EXPECT_EQ(model.claimWindowText(), QStringLiteral("1h left to claim it")); // not redrawn before the minute
    // Completes the minute, 45 + 15 s. At 09:01:00 there are 59 min 30 s left, so the text drops
    // below the hour. It was already below at 45 s, but the redraw had not come yet.
    clock.clock.advance(15s);
    ASSERT_TRUE(waitFor([&] { return model.claimWindowText() == QStringLiteral("under an hour left to claim it"); }));

    // Back to waiting: the screen returns to its waiting state and keeps polling.
    ASSERT_TRUE(advanceToRead(15s));
    ASSERT_TRUE(waitFor([&] { return !model.admitted() && !model.checking(); }));
    EXPECT_EQ(flow.snapshot->standing, CapacitySnapshot::Standing::waitlisted);
    EXPECT_TRUE(model.isPolling());
}

TEST_F(WaitlistModelTest, AnAccountNoLongerQueuedStoresTheHostThenMovesOn)
{
    devbackend::setInstanceHost(backend, "box-2.example:443");
    devbackend::scriptInstanceStatuses(backend, {"waitlisted", "running"});
    flow.upcoming = Step::permissions;
    std::optional<QString> hostWhenMoving;
    // The host is read at the very moment of the jump. Reading it after the test's wait would not
    // show whether it was stored before or after the move.
    flow.observe = [&](const QString &move) {
        if (move.startsWith(QLatin1String("jump")))
            hostWhenMoving = ConnectionStore::shared().connectionHost();
    };
    model.appear();
    ASSERT_TRUE(waitFor([&] { return flow.snapshot.has_value(); }));
    ASSERT_TRUE(advanceToRead(30s));
    ASSERT_TRUE(waitFor([&] { return flow.step == Step::permissions; }));
    EXPECT_EQ(hostWhenMoving, QStringLiteral("box-2.example:443"));
    EXPECT_EQ(flow.snapshot, std::nullopt);
    EXPECT_EQ(flow.moves,
              (QStringList{QStringLiteral("noteCapacity:waitlisted"), QStringLiteral("noteCapacity:none"),
                           QStringLiteral("jump:permissions")}));

    // With no step left the flow finishes.
    RecordingOnboardingFlow last;
    // Provisioning counts as no longer queued just as running does, and this flow has no upcoming
    // step, so it has to finish.
    devbackend::setInstanceStatus(backend, "provisioning");
    WaitlistModel ending(last, instance);
    ending.appear();
    ASSERT_TRUE(waitFor([&] { return last.finished; }));
}

TEST_F(WaitlistModelTest, DictationWhileWaiting)
{
    CapacitySnapshot snapshot;
    snapshot.position = 4;
    flow.snapshot = snapshot;
    flow.upcoming = Step::permissions;
    model.useDictationWhileWaiting();
    // The capacity is noted before the path changes, and the jump comes last, so the next step
    // already sees the dictation-only flow.
    EXPECT_EQ(flow.moves,
              (QStringList{QStringLiteral("noteCapacity:waitlisted"), QStringLiteral("dictationPath"),
                           QStringLiteral("jump:permissions")}));
    EXPECT_TRUE(flow.verbatim);
    EXPECT_EQ(defaults.store().boolean(CoordinatorKeys::skipAssistantSetup), true);

    // An account that had finished onboarding goes straight back to the main window.
    defaults.store().remove(CoordinatorKeys::skipAssistantSetup);
    RecordingOnboardingFlow onboarded;
    onboarded.completed = true;
    WaitlistModel returning(onboarded, instance);
    returning.useDictationWhileWaiting();
    EXPECT_EQ(onboarded.moves,
              (QStringList{QStringLiteral("noteCapacity:none"), QStringLiteral("completeOnboarding")}));
    // The key was removed above, so this value was written by the second model. The stored choice
    // is kept even where the flow is completed rather than switched to verbatim.
    EXPECT_EQ(defaults.store().boolean(CoordinatorKeys::skipAssistantSetup), true);
    EXPECT_FALSE(onboarded.verbatim);
}

TEST_F(WaitlistModelTest, ClaimingTheSpotRestoresTheFullFlow)
{
    // Recreates what dictating while waiting leaves behind: the stored key and the flow's flag.
    // Claiming has to undo both, and the key is removed rather than set to false.
    defaults.store().set(CoordinatorKeys::skipAssistantSetup, true);
    flow.verbatim = true;
    flow.upcoming = Step::permissions;
    model.claimSpot();
    EXPECT_FALSE(defaults.store().contains(CoordinatorKeys::skipAssistantSetup));
    EXPECT_FALSE(flow.verbatim);
    EXPECT_EQ(flow.moves, QStringList{QStringLiteral("jump:permissions")});
    EXPECT_EQ(requestsTo("POST", "/provision"), 0); // claiming sends nothing itself

    // With no upcoming step there is nothing to jump to, so the same action ends the flow.
    flow.upcoming.reset();
    model.claimSpot();
    EXPECT_TRUE(flow.finished);
}

TEST_F(WaitlistModelTest, HidingTheScreenStopsChecking)
{
    devbackend::setInstanceStatus(backend, "waitlisted");
    model.appear();
    ASSERT_TRUE(waitFor([&] { return !model.checking(); }));
    model.disappear();
    // Four intervals pass, so a loop still alive would have read again. The count stays at the
    // first check, and no sleep is left that could wake later.
    clock.clock.advance(120s);
    settleDetachedTasks(200);
    EXPECT_EQ(instanceReads(), 1);
    EXPECT_EQ(clock.clock.pendingSleeps(), 0);
}

} // namespace
