/*
 * Drives the coordinator through onboarding, the waitlist and the nudges that wake the user's
 * instance, using scripted services and a clock that moves only when a test advances it. The usual
 * path is to prepare the account, defaults and answers, make the coordinator, start it, let events
 * run, then count requests or read the phase. Preparation comes first because routing acts on that
 * state as soon as start() runs. Time limits are checked just below and exactly at their boundary.
 */
#include "tests/app/Coordinator/CoordinatorFixture.h"
#include "tests/support/HeldAnswers.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedAppConfig.h"

#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;
using namespace std::chrono_literals;
using Case = CoordinatorPhase::Case;

namespace {

// An onboarded, signed-in account routed to idle, ready for the waitlist and wake rules.
class IdleCoordinator : public ::testing::Test
{
protected:
    // Prepares the account without making a coordinator, so a test body can still change defaults
    // and scripted answers before startIdle() routes on them.
    IdleCoordinator()
    {
        f.signInBeforeLaunch();
        f.markOnboarded();
    }
    // Checks with EXPECT because ASSERT returns without a value and cannot be used in a function
    // that returns a reference. A failed start is therefore reported, but the test body still
    // runs.
    AppCoordinator &startIdle()
    {
        AppCoordinator &coordinator = f.make();
        coordinator.start();
        EXPECT_TRUE(f.settleUntil([&] { return coordinator.phase().is(Case::idle); }));
        return coordinator;
    }
    // The condition never holds, so this processes events until the limit of 20 runs out. It gives
    // a request that should not happen the time to show up before a count is checked.
    void settle()
    {
        processEventsUntil([] { return false; }, 20);
    }

    CoordinatorFixture f;
};

TEST_F(IdleCoordinator, WaitlistPollThrottleAndAdmission)
{
    // The dictation-only flag keeps the launch route from probing the instance, so the single
    // request seen after the start is the waitlist poll.
    f.defaults().set(CoordinatorKeys::skipAssistantSetup, true);
    f.defaults().set(CoordinatorKeys::waitlistedForBox, true);
    f.instance->answers = {{QStringLiteral("waitlisted"), {}, false, 5}};
    AppCoordinator &coordinator = startIdle();
    // Routing a dictation-only account forces one poll.
    ASSERT_TRUE(f.settleUntil([&] { return f.instance->wakes.size() == 1; }));
    settle();
    EXPECT_EQ(f.instance->wakes, QList<bool>{false}) << "the waitlist poll never wakes the instance";
    EXPECT_EQ(coordinator.capacitySnapshot()->position, 5);

    // Activations poll at most once per 300 s; a forced poll ignores that.
    f.env.clock.clock.advance(299s);
    // 299 s after the routing's poll is still inside the 300 s window, so this unforced call sends
    // nothing.
    coordinator.checkWaitlistAdmission(false);
    settle();
    EXPECT_EQ(f.instance->wakes.size(), 1);
    // Forced at 299 s. The further 300 s below then satisfy the limit whichever of the two earlier
    // polls it is counted from.
    coordinator.checkWaitlistAdmission(true);
    settle();
    EXPECT_EQ(f.instance->wakes.size(), 2);
    f.env.clock.clock.advance(300s);
    coordinator.checkWaitlistAdmission(false);
    settle();
    EXPECT_EQ(f.instance->wakes.size(), 3);
    EXPECT_TRUE(coordinator.phase().is(Case::idle));

    // A seat admitted while recording is stored but moves nothing; the next poll from idle does.
    f.instance->answers = {{QStringLiteral("admitted")}};
    // The phase is set directly, so no recording has to run. Even a forced poll is refused here:
    // forcing lifts the time limit, not the need to be idle.
    coordinator.setPhase(CoordinatorPhase::recording());
    coordinator.checkWaitlistAdmission(true);
    settle();
    EXPECT_EQ(f.instance->wakes.size(), 3) << "a poll runs only from idle";
    coordinator.setPhase(CoordinatorPhase::idle());
    // Forced because the clock has not moved since the third poll, so an unforced call would still
    // be held back by the 300 s limit.
    coordinator.checkWaitlistAdmission(true);
    ASSERT_TRUE(f.settleUntil([&] { return coordinator.phase().is(Case::onboarding); }));
    EXPECT_EQ(coordinator.onboardingEntry(), OnboardingEntry::waitlist);
    EXPECT_TRUE(coordinator.onboardingActive());
    EXPECT_EQ(coordinator.capacitySnapshot()->standing, CapacitySnapshot::Standing::admitted);
}

TEST_F(IdleCoordinator, AdmissionWhileAPollRunsIsNotPolledTwice)
{
    f.defaults().set(CoordinatorKeys::waitlistedForBox, true);
    AppCoordinator &coordinator = startIdle();
    // The launch of this account makes requests of its own, so the test compares with the count at
    // this point instead of a fixed number.
    const qsizetype before = f.instance->wakes.size();
    // Both calls are forced, so the time limit cannot be what drops the second. No events are
    // processed in between, which leaves the first poll unfinished when the second call arrives.
    coordinator.checkWaitlistAdmission(true);
    coordinator.checkWaitlistAdmission(true);
    settle();
    EXPECT_EQ(f.instance->wakes.size(), before + 1);
}

TEST_F(IdleCoordinator, WakeNudgeAtMostOnceAMinute)
{
    AppCoordinator &coordinator = startIdle();
    // The launch probe recorded a confirmed "running"; the host is known.
    f.connections.setLastKnownInstanceStatus(QStringLiteral("asleep"));
    // Taken after the launch probe, so the counts below are of nudges only.
    const qsizetype launch = f.instance->wakes.size();

    coordinator.nudgeInstanceWake();
    settle();
    ASSERT_EQ(f.instance->wakes.size(), launch + 1);
    EXPECT_TRUE(f.instance->wakes.last());
    // Stored again so that a running status cannot be what holds back the next nudges; only the
    // minute since the last probe is left to decide.
    f.connections.setLastKnownInstanceStatus(QStringLiteral("asleep"));

    // 59 s here and 1 s further down make exactly 60 s since the probe, the first moment at which
    // another one is allowed.
    f.env.clock.clock.advance(59s);
    // The cheap check must agree with the nudge itself: false while the nudge would send nothing,
    // true again once the minute is over.
    EXPECT_FALSE(coordinator.wakeNudgeMightProbe());
    coordinator.nudgeInstanceWake();
    settle();
    EXPECT_EQ(f.instance->wakes.size(), launch + 1) << "59 s after a probe";

    f.env.clock.clock.advance(1s);
    settle(); // the quiet minute ends on the clock's sleep
    EXPECT_TRUE(coordinator.wakeNudgeMightProbe());
    coordinator.nudgeInstanceWake();
    settle();
    EXPECT_EQ(f.instance->wakes.size(), launch + 2) << "60 s after a probe";
}

TEST_F(IdleCoordinator, WakeNudgeTrustsAFreshRunningStatus)
{
    AppCoordinator &coordinator = startIdle();
    const qsizetype launch = f.instance->wakes.size();
    // Moves well past the one-minute limit between probes, so only the age of the confirmed status
    // can hold the nudge back.
    f.env.clock.clock.advance(120s);
    f.connections.setLastKnownInstanceStatus(QStringLiteral("running"));
    // A running status confirmed 299 s ago still counts as fresh and no request goes out; at 300
    // s, below, it is stale and the instance is probed.
    f.connections.setLastStatusConfirmedAt(f.env.clock.clock.now().addSecs(-299));
    coordinator.nudgeInstanceWake();
    settle();
    EXPECT_EQ(f.instance->wakes.size(), launch);
    f.connections.setLastStatusConfirmedAt(f.env.clock.clock.now().addSecs(-300));
    // The clock has not moved since the suppressed nudge, so this also shows that a nudge which
    // sent nothing does not start a new quiet minute.
    coordinator.nudgeInstanceWake();
    settle();
    EXPECT_EQ(f.instance->wakes.size(), launch + 1);
}

TEST_F(IdleCoordinator, InputEventsNudgeThroughTheMonitor)
{
    AppCoordinator &coordinator = startIdle();
    f.connections.setLastKnownInstanceStatus(QStringLiteral("asleep"));
    const qsizetype launch = f.instance->wakes.size();
    // The widget is never shown. sendEvent runs the application's event filters before delivery,
    // whether or not the receiver is visible.
    QWidget target;
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // Five key presses at the same clock time must give one wake, since the first probe starts the
    // quiet minute for the other four.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::sendEvent(&target, &key);
    settle();
    EXPECT_EQ(f.instance->wakes.size(), launch + 1);
    Q_UNUSED(coordinator);
}

TEST_F(IdleCoordinator, NoWakeNudgeForADictationOnlyAccount)
{
    f.defaults().set(CoordinatorKeys::skipAssistantSetup, true);
    AppCoordinator &coordinator = startIdle();
    coordinator.nudgeInstanceWake();
    settle();
    // The list must be empty, not merely unchanged: the launch route of such an account does not
    // probe either.
    EXPECT_TRUE(f.instance->wakes.isEmpty());
}

// Recording needs a signed-in account and the full onboarding window, the latter given by false as
// the second argument. The stored value is the step to come back to, which need not be the step
// that was recorded.
TEST(CoordinatorOnboarding, RecordAndResumeSteps)
{
    using Step = OnboardingCoordinator::Step;
    CoordinatorFixture signedOut;
    // With nobody signed in there is no account to keep the step for, so nothing is stored.
    AppCoordinator &outside = signedOut.make();
    outside.recordOnboardingStep(Step::gesture, false);
    EXPECT_FALSE(outside.onboardingResumeStep());

    CoordinatorFixture f;
    f.signInBeforeLaunch();
    AppCoordinator &coordinator = f.make();
    coordinator.recordOnboardingStep(Step::gesture, true);
    EXPECT_FALSE(coordinator.onboardingResumeStep()) << "the permissions-only window records nothing";
    // The waitlist is not a step to resume at, so recording it leaves the resume step empty.
    coordinator.recordOnboardingStep(Step::waitlist, false);
    EXPECT_FALSE(coordinator.onboardingResumeStep());
    // Provisioning is stored as the step after it: a relaunch resumes at connections.
    coordinator.recordOnboardingStep(Step::provisioning, false);
    EXPECT_EQ(coordinator.onboardingResumeStep(), Step::connections);
}

TEST(CoordinatorOnboarding, ResumeAfterSignInRestoresLatchesEvenWhenNotOnboarded)
{
    CoordinatorFixture f;
    f.signInBeforeLaunch();
    f.defaults().set(CoordinatorKeys::tourSeen, true);
    // The snapshot is taken while tourSeen is the only latch this test has set. Restoring it must
    // therefore bring tourSeen back and also remove skipAssistantSetup, which the snapshot does
    // not hold.
    OnboardingProgressStore(f.defaults()).snapshotLatches(CoordinatorKeys::accountLatchKeys, CoordinatorFixture::sub);
    f.defaults().remove(CoordinatorKeys::tourSeen);
    f.defaults().set(CoordinatorKeys::skipAssistantSetup, true); // another account's
    AppCoordinator &coordinator = f.make();
    // The false result says only that the account has not finished onboarding; the latches are
    // restored all the same, as the next two checks show.
    EXPECT_FALSE(coordinator.resumeAfterSignIn());
    EXPECT_EQ(f.defaults().boolean(CoordinatorKeys::tourSeen), true);
    EXPECT_FALSE(f.defaults().contains(CoordinatorKeys::skipAssistantSetup));

    // Marks the same account as onboarded, so the second resume returns true and goes on to route
    // the session to idle.
    f.markOnboarded();
    EXPECT_TRUE(coordinator.resumeAfterSignIn());
    EXPECT_TRUE(coordinator.didCompleteOnboarding());
    ASSERT_TRUE(f.settleUntil([&] { return coordinator.phase().is(Case::idle); }));
}

TEST(CoordinatorOnboarding, CompletionEntersIdleAndPostsTheConsentWithRetries)
{
    CoordinatorFixture f;
    f.signInBeforeLaunch();
    AppCoordinator &coordinator = f.make();
    coordinator.start();
    // Read straight after start() with no events processed: an account that has not been onboarded
    // is routed without waiting for a probe.
    ASSERT_TRUE(coordinator.phase().is(Case::onboarding));
    // Stored before the completion, which reads it both to decide on the getting-to-know-you run
    // and to know which answer to post.
    f.defaults().set(CoordinatorKeys::contextGatherConsent, false);
    coordinator.completeOnboarding();
    EXPECT_TRUE(coordinator.phase().is(Case::idle));
    EXPECT_TRUE(coordinator.didCompleteOnboarding());
    EXPECT_TRUE(coordinator.onboardingProgress().isCompleted(CoordinatorFixture::sub));
    EXPECT_EQ(f.defaults().boolean(CoordinatorKeys::dictationHotkeyShown), true);
    EXPECT_FALSE(coordinator.gettingToKnowYou()) << "no consent: no getting-to-know-you run";
    // No backend is configured, so every post fails: after three, the consent waits for the next routing.
    ASSERT_TRUE(f.settleUntil([&] { return f.defaults().contains(CoordinatorKeys::contextGatherPendingConsent); }));
    // The pending key keeps the user's answer, not a mere marker. Its presence means a post is
    // still due, and false is the refusal to be sent.
    EXPECT_EQ(f.defaults().boolean(CoordinatorKeys::contextGatherPendingConsent), false);
    // Three attempts have two waits between them, 500 ms and then 2000 ms. No wait follows the
    // last failure, because the consent is stored as pending instead.
    std::vector<std::chrono::milliseconds> retryWaits;
    for (const auto wait : f.env.clock.clock.requestedSleeps()) {
        if (wait < 10s) // the chat's 30 s pull loop sleeps on the same clock
            retryWaits.push_back(wait);
    }
    EXPECT_EQ(retryWaits, (std::vector<std::chrono::milliseconds>{500ms, 2000ms}));
}

// An onboarded account routes on the permission states of the moment, not on those read when the
// coordinator was made (a grant given while signed out, say).
TEST(CoordinatorOnboarding, RoutingReadsThePermissionsAfresh)
{
    using Mic = PermissionProbes::MicrophoneAuthorization;
    // Each row holds the permissions at the time the coordinator is made and again just before
    // start(). The two differ, so a route based on the earlier values would come out wrong in
    // every row.
    struct Row
    {
        const char *name;
        Mic micBefore;
        bool accessibilityBefore;
        Mic micAtStart;
        bool accessibilityAtStart;
        bool toPermissions;
    };
    const Row rows[] = {
        {"accessibility granted since", Mic::authorized, false, Mic::authorized, true, false},
        {"microphone granted since", Mic::notDetermined, true, Mic::authorized, true, false},
        {"microphone withdrawn since", Mic::authorized, true, Mic::denied, true, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CoordinatorFixture f;
        f.signInBeforeLaunch();
        f.markOnboarded();
        f.probes.microphone = row.micBefore;
        f.probes.accessibilityEnabled = row.accessibilityBefore;
        AppCoordinator &coordinator = f.make();
        // Changed between make() and start() with no signal sent, so routing sees the new values
        // only by reading the probes again.
        f.probes.microphone = row.micAtStart;
        f.probes.accessibilityEnabled = row.accessibilityAtStart;
        coordinator.start();
        if (row.toPermissions) {
            EXPECT_TRUE(coordinator.phase().is(Case::onboarding));
            EXPECT_EQ(coordinator.onboardingEntry(), OnboardingEntry::permissions);
        } else {
            EXPECT_TRUE(f.settleUntil([&] { return coordinator.phase().is(Case::idle); }));
        }
    }
}

// An onboarded account back on the permissions step (a grant is missing) finishes it before the
// server's settings arrive: whether this is the account's first completion waits for them.
TEST(CoordinatorOnboarding, FirstCompletionWaitsForTheAccountsSettings)
{
    // The settings text is the server's answer, and overlay says whether the getting-to-know-you
    // run should appear once that answer is in.
    struct Row
    {
        const char *name;
        std::string settings;
        bool overlay;
    };
    const Row rows[] = {
        {"finished before", R"({"onboarding_completed_at":"2026-03-01T09:30:00Z"})", false},
        {"never finished", "{}", true},
    };
    const std::string path = "/v1/user/settings";
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        LoopbackServer server;
        // Holds back the answer to the settings request until release(). It is set up before the
        // coordinator starts, so the request made by routing is already caught.
        HeldAnswers settings(server, "GET", path);
        ScopedAppConfig config{{{AppConfig::ContactsApiBaseUrl, server.url().toString()}}};
        CoordinatorFixture f;
        f.signInBeforeLaunch();
        f.env.store->save(QStringLiteral("access-1"), QStringLiteral("access_token"));
        f.markOnboarded();
        // The missing grant sends an onboarded account to the permissions step; it is granted
        // again below before that step is completed.
        f.probes.accessibilityEnabled = false;
        AppCoordinator &coordinator = f.make();
        coordinator.start();
        ASSERT_EQ(coordinator.onboardingEntry(), OnboardingEntry::permissions);
        f.probes.accessibilityEnabled = true;
        coordinator.completeOnboarding();
        EXPECT_TRUE(coordinator.phase().is(Case::idle));
        EXPECT_FALSE(coordinator.gettingToKnowYou()) << "decided before the settings arrived";

        settings.release(ScriptedResponse::json(200, row.settings));
        // The consent post comes after the decision; the loopback refuses it, so it ends pending.
        ASSERT_TRUE(f.settleUntil([&] { return f.defaults().contains(CoordinatorKeys::contextGatherPendingConsent); }));
        // With a completion time in the answer this is not the first completion and no run
        // appears. With "{}" there is none, so the run starts.
        EXPECT_EQ(coordinator.gettingToKnowYou().has_value(), row.overlay);
        // Expected for both rows. The "{}" answer brings no time, so there it must have been
        // filled in by the completion itself.
        EXPECT_EQ(f.settings.accountOnboardingCompletedAt().has_value(), true);
        EXPECT_EQ(server.count("GET", path), 1) << "the routing's hydrate serves the completion";
    }
}

// A completion that arrives with no account signed in must change nothing: the phase stays, and
// the hotkey flag that a real completion sets is not written.
TEST(CoordinatorOnboarding, ALateCompletionWhileSignedOutOnlyLogs)
{
    CoordinatorFixture f;
    AppCoordinator &coordinator = f.make();
    coordinator.start();
    ASSERT_TRUE(coordinator.phase().is(Case::onboarding));
    coordinator.completeOnboarding();
    EXPECT_TRUE(coordinator.phase().is(Case::onboarding));
    EXPECT_FALSE(coordinator.didCompleteOnboarding());
    EXPECT_FALSE(f.defaults().contains(CoordinatorKeys::dictationHotkeyShown));
}

TEST(CoordinatorOnboarding, AccessibilityGateAndIntegrationsRequest)
{
    CoordinatorFixture f;
    // Returns a pointer so that a failed start can end the test at the assertion below instead of
    // being dereferenced.
    AppCoordinator *started = f.startIdle();
    ASSERT_TRUE(started);
    AppCoordinator &coordinator = *started;
    // Moves an idle session back to onboarding, entered at the permissions step and not at the
    // beginning.
    coordinator.enterAccessibilityPermissionGate();
    EXPECT_TRUE(coordinator.phase().is(Case::onboarding));
    EXPECT_EQ(coordinator.onboardingEntry(), OnboardingEntry::permissions);

    // The provider name is trimmed and lowercased before it is stored: "  Gmail \n" becomes
    // "gmail".
    coordinator.openIntegrations(QStringLiteral("  Gmail \n"), true);
    ASSERT_TRUE(coordinator.integrationsSheetRequest());
    EXPECT_EQ(coordinator.integrationsSheetRequest()->provider, QStringLiteral("gmail"));
    EXPECT_TRUE(coordinator.integrationsSheetRequest()->autoConnect);
    const QUuid first = coordinator.integrationsSheetRequest()->id;
    // A name of blanks counts as no provider. Automatic connection is then dropped although it was
    // asked for, since there is nothing to connect to.
    coordinator.openIntegrations(QStringLiteral("   "), true);
    EXPECT_FALSE(coordinator.integrationsSheetRequest()->provider);
    EXPECT_FALSE(coordinator.integrationsSheetRequest()->autoConnect);
    // The second request has its own id, so it can be told apart from the first even where the
    // other fields are equal.
    EXPECT_NE(coordinator.integrationsSheetRequest()->id, first);
}

} // namespace
