/*
 * Checks where start() takes a session, and what starting, signing out and reactivating the app do
 * to the services around it. A table covers the routes: each row prepares the account, permissions
 * and scripted instance answers, starts the coordinator and compares the phase, the number of
 * requests and the stored state. The separate tests below cover work that must run once, wait for
 * an account or be undone at sign-out. Account state is in place before the coordinator is made,
 * and routing begins only with start().
 */
#include "app/Services/VoiceLog/VoiceLogStore.h"
#include "core/Services/Config/SharedInstance.h"
#include "tests/app/Coordinator/CoordinatorFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;
using namespace std::chrono_literals;
using Answer = ScriptedInstance::Answer;
using Case = CoordinatorPhase::Case;

namespace {

// The first fields describe the session before the start, with defaults for an account that has
// everything it needs. Those from phase onward are the expected outcome.
struct RouteRow
{
    const char *name;
    bool signedIn = true;
    bool onboarded = true;
    bool accessibility = true;
    bool dictationOnly = false;
    std::vector<Answer> answers;
    Case phase;
    OnboardingEntry entry;
    int requests;
    // Empty when the route must leave no connection host stored.
    std::optional<QString> host; // the connection host stored
};

const QString box = QStringLiteral("box.example:443");

// The rows follow the order of the checks: signed in, onboarded, permissions, dictation only, then
// the instance. An earlier miss settles the route with 0 requests. A waking instance with a host
// is good enough for idle, a running one without a host is not, and a failed probe still lets the
// user in.
std::vector<RouteRow> routeRows()
{
    // An asleep answer is asked again, up to four requests in all. One asleep and then running
    // gives idle after 2 requests; four asleep give provisioning after 4, and the running answer
    // placed fifth is not reached.
    const Answer asleep{QStringLiteral("asleep")};
    return {
        {"SignedOut", false, true, true, false, {}, Case::onboarding, OnboardingEntry::full, 0, {}},
        {"NotOnboarded", true, false, true, false, {}, Case::onboarding, OnboardingEntry::full, 0, {}},
        {"PermissionMissing", true, true, false, false, {}, Case::onboarding, OnboardingEntry::permissions, 0, {}},
        {"DictationOnly", true, true, true, true, {}, Case::idle, OnboardingEntry::full, 0, {}},
        {"Running",
         true,
         true,
         true,
         false,
         {{QStringLiteral("running"), box}},
         Case::idle,
         OnboardingEntry::full,
         1,
         box},
        {"WakingWithHost",
         true,
         true,
         true,
         false,
         {{QStringLiteral("waking"), box}},
         Case::idle,
         OnboardingEntry::full,
         1,
         box},
        {"AsleepFourTimes",
         true,
         true,
         true,
         false,
         {asleep, asleep, asleep, asleep, {QStringLiteral("running"), box}},
         Case::onboarding,
         OnboardingEntry::provisioning,
         4,
         {}},
        {"AsleepThenRunning",
         true,
         true,
         true,
         false,
         {asleep, {QStringLiteral("running"), box}},
         Case::idle,
         OnboardingEntry::full,
         2,
         box},
        {"Waitlisted",
         true,
         true,
         true,
         false,
         {{QStringLiteral("waitlisted"), {}, false, 7}},
         Case::onboarding,
         OnboardingEntry::waitlist,
         1,
         {}},
        {"ToProvision",
         true,
         true,
         true,
         false,
         {{QStringLiteral("created")}},
         Case::onboarding,
         OnboardingEntry::provisioning,
         1,
         {}},
        {"RunningWithoutHost",
         true,
         true,
         true,
         false,
         {{QStringLiteral("running")}},
         Case::onboarding,
         OnboardingEntry::provisioning,
         1,
         {}},
        {"ProbeFails", true, true, true, false, {{QString(), {}, true}}, Case::idle, OnboardingEntry::full, 1, {}},
    };
}

class CoordinatorRoutes : public ::testing::TestWithParam<RouteRow>
{
};

TEST_P(CoordinatorRoutes, StartRoutesTheSession)
{
    const RouteRow &row = GetParam();
    CoordinatorFixture f;
    // The account, flags and answers are set before make(), so the coordinator finds them as it
    // would at a real launch.
    if (row.signedIn)
        f.signInBeforeLaunch();
    if (row.onboarded)
        f.markOnboarded();
    f.probes.accessibilityEnabled = row.accessibility;
    if (row.dictationOnly)
        f.defaults().set(CoordinatorKeys::skipAssistantSetup, true);
    // Rows without answers expect no request, so the fixture's own script is left as it is.
    if (!row.answers.empty())
        f.instance->answers.assign(row.answers.begin(), row.answers.end());

    AppCoordinator &coordinator = f.make();
    // Making the coordinator does not route; it stays in launching until start() is called.
    EXPECT_TRUE(coordinator.phase().is(Case::launching));
    coordinator.start();
    ASSERT_TRUE(f.settleUntil([&] { return !coordinator.phase().is(Case::launching); }));
    // The route is known by now, but further events are processed so that a surplus request or
    // service start would still be counted below.
    processEventsUntil([] { return false; }, 20);

    EXPECT_EQ(coordinator.phase().value, row.phase);
    EXPECT_EQ(coordinator.onboardingEntry(), row.entry);
    EXPECT_EQ(coordinator.onboardingActive(), row.phase == Case::onboarding);
    // The list holds one entry per request, true when it asked the instance to wake. Its size is
    // the number of probes.
    EXPECT_EQ(f.instance->wakes.size(), row.requests);
    EXPECT_EQ(f.instance->wakes.count(false), 0) << "the launch probe always asks the instance to wake";
    EXPECT_EQ(f.connections.connectionHost(), row.host);
    // Hotkeys and the mirror belong to a usable session, so they start on reaching idle, once
    // each; a route into onboarding must not start the mirror.
    if (row.phase == Case::idle) {
        EXPECT_EQ(f.voice->hotkeyWirings, 1);
        EXPECT_EQ(f.mirror.starts, 1);
    } else {
        EXPECT_EQ(f.mirror.starts, 0);
    }
    // The account's background work starts with every signed-in routing, whatever the route.
    EXPECT_EQ(f.background->catchupStarts, row.signedIn ? 1 : 0);
    // The waitlist marks are checked in both directions: the snapshot and the stored flag exist on
    // that route and on no other row. A missing flag counts as false.
    const bool waitlisted = row.entry == OnboardingEntry::waitlist;
    EXPECT_EQ(coordinator.capacitySnapshot().has_value(), waitlisted);
    EXPECT_EQ(f.defaults().boolean(CoordinatorKeys::waitlistedForBox).value_or(false), waitlisted);
    if (waitlisted) {
        EXPECT_EQ(coordinator.capacitySnapshot()->position, 7);
    }
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique,
// which is why the rows are named in one word.
INSTANTIATE_TEST_SUITE_P(Table, CoordinatorRoutes, ::testing::ValuesIn(routeRows()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CoordinatorStart, RunsOncePerProcess)
{
    CoordinatorFixture f;
    AppCoordinator *started = f.startIdle();
    ASSERT_TRUE(started);
    AppCoordinator &coordinator = *started;

    // Installed after the first start, so the captured message can only come from the second.
    LogCapture log("com.quillstead.app");
    coordinator.start();
    processEventsUntil([] { return false; }, 20);
    EXPECT_EQ(f.instance->wakes.size(), 1) << "a second start probed again";
    EXPECT_EQ(f.background->catchupStarts, 1) << "a second start restarted the background work";
    // Policy is fetched as part of routing, so a second fetch would mean that the session had been
    // routed again.
    EXPECT_EQ(f.policy.fetches, 1);
    EXPECT_TRUE(
        log.messages().contains(QStringLiteral("start: ignored — the coordinator already started in this process")));
}

// Listing the microphones opens the sound server: a signed-out start, which shows no permission,
// never does; the permissions are read when first asked for.
TEST(CoordinatorStart, ASignedOutStartReadsNoMicrophoneUntilThePermissionsAreAskedFor)
{
    CoordinatorFixture f;
    AppCoordinator &coordinator = f.make();
    coordinator.start();
    ASSERT_TRUE(f.settleUntil([&] { return coordinator.phase().is(Case::onboarding); }));
    EXPECT_EQ(f.probes.microphoneReads, 0);
    // Set after the start, so the granted status below must come from a read made now and not from
    // a value kept since launch.
    f.probes.microphone = PermissionProbes::MicrophoneAuthorization::authorized;
    EXPECT_EQ(coordinator.permissions().microphone(), PermissionsService::Status::granted);
    EXPECT_GT(f.probes.microphoneReads, 0);
}

namespace {

// Stands in for the contact services and counts resolver installs; the other calls do nothing, so
// no database or address book is touched.
class CountedResolverInstalls final : public ContactsServices
{
public:
    int installs = 0;
    void installResolver() override { ++installs; }
    void syncContacts() override { }
    void kickDirectorySync(const QString &) override { }
};

} // namespace

// Warming the contact resolver opens the contact memory's database and imports the address book: a
// signed-out start leaves it until someone signs in, a signed-in start needs it at once.
TEST(CoordinatorStart, TheContactResolverWaitsForAnAccount)
{
    for (const bool signedIn : {false, true}) {
        SCOPED_TRACE(signedIn ? "signed in" : "signed out");
        CoordinatorFixture f;
        // Shared between the test and the coordinator's services, so the count can still be read
        // here after the services have been handed over.
        const auto contacts = std::make_shared<CountedResolverInstalls>();
        // Must be set before make(), which is when the replaced services are put to use.
        f.replaceServices = [contacts](CoordinatorServices &services) { services.contacts = contacts; };
        if (signedIn)
            f.signInBeforeLaunch();
        AppCoordinator &coordinator = f.make();
        coordinator.start();
        // Holds for both rows: the signed-in account has not been onboarded, so it too ends in
        // onboarding.
        ASSERT_TRUE(f.settleUntil([&] { return coordinator.phase().is(Case::onboarding); }));
        EXPECT_EQ(contacts->installs, signedIn ? 1 : 0);
        // The signals are sent by hand. The signed-out row goes from 0 to 1 at the first true and
        // stays there at the repeat; the signed-in row is at 1 already and must not install again.
        Q_EMIT f.auth->isSignedInChanged(false);
        Q_EMIT f.auth->isSignedInChanged(true);
        Q_EMIT f.auth->isSignedInChanged(true);
        EXPECT_EQ(contacts->installs, 1);
    }
}

TEST(CoordinatorStart, LegacyCompletionFlagCountsUntilMigratedToTheAccount)
{
    CoordinatorFixture f;
    f.signInBeforeLaunch();
    f.defaults().set(CoordinatorKeys::legacyDidCompleteOnboarding, true);
    AppCoordinator &coordinator = f.make();
    // Before the start the old flag, which is tied to no account, is enough to count as completed.
    // Routing then records the completion under the signed-in account and removes the flag, so it
    // cannot count for the next account.
    EXPECT_TRUE(coordinator.didCompleteOnboarding());
    coordinator.start();
    ASSERT_TRUE(f.settleUntil([&] { return coordinator.phase().is(Case::idle); }));
    EXPECT_FALSE(f.defaults().contains(CoordinatorKeys::legacyDidCompleteOnboarding));
    EXPECT_TRUE(coordinator.onboardingProgress().isCompleted(CoordinatorFixture::sub));
}

TEST(CoordinatorStart, SignOutWhileLaunchingDoesNotReset)
{
    CoordinatorFixture f;
    f.signInBeforeLaunch();
    f.markOnboarded();
    AppCoordinator &coordinator = f.make();
    // Signs out between make() and start(), while no route has been taken yet. There is no session
    // to tear down, so the phase must stay at launching and the HUD must not be told to hide.
    f.auth->signOut();
    processEventsUntil([] { return false; }, 20);
    EXPECT_TRUE(coordinator.phase().is(Case::launching));
    EXPECT_EQ(f.hud->hides, 0);
}

TEST(CoordinatorStart, SignOutClearsTheVoiceLog)
{
    CoordinatorFixture f;
    VoiceLogStore voiceLog(f.defaults(), f.env.clock.clock);
    // Makes this log the shared one that sign-out clears. Declared after the log, it is undone
    // before the log is destroyed.
    SharedInstance<VoiceLogStore>::ScopedOverride installed(&voiceLog);
    AppCoordinator *started = f.startIdle();
    ASSERT_TRUE(started);
    voiceLog.record(QStringLiteral("what the departing account said"), QStringLiteral("t1"), std::nullopt);
    // Confirms that an entry was really stored; otherwise its absence after the sign-out would
    // prove nothing.
    ASSERT_TRUE(f.defaults().contains(VoiceLogStore::entriesKey));

    f.auth->signOut();
    ASSERT_TRUE(f.settleUntil([&] { return started->phase().is(Case::onboarding); }));
    // Both copies have to go: the entries in memory and those saved in the defaults, which would
    // return at the next launch.
    EXPECT_TRUE(voiceLog.entries().isEmpty());
    EXPECT_FALSE(f.defaults().contains(VoiceLogStore::entriesKey));
}

TEST(CoordinatorStart, AccountClearedOnAnotherThreadSavesTheDepartingLatches)
{
    CoordinatorFixture f;
    f.signInBeforeLaunch();
    AppCoordinator &coordinator = f.make();
    coordinator.start();
    f.defaults().set(CoordinatorKeys::tourSeen, true);
    // The join ensures that the account is cleared before the test goes on. Events are then
    // processed here, so work handed over to this thread can run.
    std::thread([] { AccountScope::clear(); }).join();
    processEventsUntil([] { return false; }, 20);
    // Removes the live value, so the restore below can bring it back only from the snapshot saved
    // when the account was cleared.
    f.defaults().remove(CoordinatorKeys::tourSeen);
    EXPECT_TRUE(
        coordinator.onboardingProgress().restoreLatches(CoordinatorKeys::accountLatchKeys, CoordinatorFixture::sub));
    EXPECT_EQ(f.defaults().boolean(CoordinatorKeys::tourSeen), true);
}

TEST(CoordinatorStart, ActivityForTheUpdater)
{
    CoordinatorFixture f;
    AppCoordinator &coordinator = f.make();
    AutoUpdateActivity activity = coordinator.autoUpdateActivity();
    EXPECT_FALSE(activity.voiceOrApprovalBusy) << "launching is not busy";
    EXPECT_TRUE(activity.appIsFrontmost);
    // The phase is set directly, without a start, because the activity report is read from the
    // current phase.
    coordinator.setPhase(CoordinatorPhase::recording());
    EXPECT_TRUE(coordinator.autoUpdateActivity().voiceOrApprovalBusy);
    coordinator.setPhase(CoordinatorPhase::approving(QStringLiteral("m1")));
    EXPECT_TRUE(coordinator.autoUpdateActivity().voiceOrApprovalBusy);
}

TEST(CoordinatorPolicy, RoutingRefreshesActivationRefreshesWhenStaleSignOutResets)
{
    CoordinatorFixture f;
    // The answer is set before the start, since routing makes the first fetch.
    f.policy.answer = *EffectivePolicy::decode(QByteArrayLiteral(R"({"org_id":"org-1","managed":true})"));
    AppCoordinator *started = f.startIdle();
    ASSERT_TRUE(started);
    AppCoordinator &coordinator = *started;
    ASSERT_TRUE(f.settleUntil([&] { return f.policy.fetches == 1; })) << "routing a signed-in session";
    EXPECT_EQ(f.policy.store.policy().orgId, QStringLiteral("org-1"));

    struct Step
    {
        const char *name;
        std::chrono::milliseconds after;
        int fetches;
    };
    // The waits add up: 59.9 s and 0.1 s make exactly 60 s, at which the policy is stale and
    // fetched a second time. That fetch starts the age over, so the third activation finds it
    // fresh.
    const Step steps[] = {
        {"59.9 s after the fetch: fresh", 59900ms, 1},
        {"60.0 s after it: stale", 100ms, 2},
        {"at once again: fresh", 0ms, 2},
    };
    // Routing may already have caused rechecks, so each step expects one more than the count
    // before it.
    int rechecks = f.proposals->purchaseRechecks;
    for (const Step &step : steps) {
        f.env.clock.clock.advance(step.after);
        coordinator.applicationDidBecomeActive();
        // Waiting purchases are rechecked once the refresh has ended, fresh or not.
        ASSERT_TRUE(processEventsUntil([&] { return f.proposals->purchaseRechecks == rechecks + 1; })) << step.name;
        rechecks = f.proposals->purchaseRechecks;
        EXPECT_EQ(f.policy.fetches, step.fetches) << step.name;
    }

    f.auth->signOut();
    ASSERT_TRUE(f.settleUntil([&] { return coordinator.phase().is(Case::onboarding); }));
    EXPECT_FALSE(f.policy.store.isFresh());
    EXPECT_EQ(f.policy.store.policy(), EffectivePolicy::unmanaged()) << "the departing account's policy was kept";

    // 61 s would make the policy stale for a signed-in account, so only the missing account can
    // explain that no fetch follows.
    f.env.clock.clock.advance(61s);
    coordinator.applicationDidBecomeActive();
    processEventsUntil([] { return false; }, 20);
    EXPECT_EQ(f.policy.fetches, 2) << "signed out: no refresh";
    // With nobody signed in the activation does not recheck purchases either, although a signed-in
    // one does so even when the policy is fresh.
    EXPECT_EQ(f.proposals->purchaseRechecks, rechecks);
}

} // namespace
