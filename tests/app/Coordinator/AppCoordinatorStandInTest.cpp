/*
 * Drives the real sign-in routing of the coordinator against a local HTTP backend and checks
 * phases, stored defaults and the requests that arrived. Each test prepares the defaults and the
 * backend's answers first, then builds and starts the coordinator, signs in and calls
 * resumeAfterSignIn(), because routing reads both. Two kinds of time are at work: network replies
 * come through the event loop and are awaited with waitFor, while retries and polling sleep on
 * env.clock and move on only when a test advances it.
 */
#include "app/Onboarding/AboutYouScreen.h"
#include "tests/app/Coordinator/CoordinatorStandIn.h"
#include "tests/support/QtPrinters.h"
#include "tools/devbackend/AccountRoutes.h"
#include "tools/devbackend/InstanceRoutes.h"

#include <QJsonDocument>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;
using namespace std::chrono_literals;
using Case = CoordinatorPhase::Case;

namespace {

TEST_F(CoordinatorStandIn, SignInRoutingPollingSignOutAndBack)
{
    // This computer saw the account finish onboarding before.
    env.defaults.store().set(QStringLiteral("didCompleteOnboarding.") + devUser, true);
    AppCoordinator &app = make();
    app.start();
    EXPECT_TRUE(app.phase().is(Case::onboarding));
    EXPECT_EQ(app.onboardingEntry(), OnboardingEntry::full);

    signIn();
    EXPECT_EQ(AccountScope::currentId(), devUser);
    // Emptied after the sign-in, so the exact counts below cover only what the routing itself
    // sends.
    backend.clearRequests();
    ASSERT_TRUE(app.resumeAfterSignIn());
    ASSERT_TRUE(waitFor([&] { return app.phase().is(Case::idle); }));
    EXPECT_EQ(connections.connectionHost(), QStringLiteral("127.0.0.1:%1").arg(backend.port()));
    EXPECT_EQ(connections.lastKnownInstanceStatus(), QStringLiteral("running"));
    EXPECT_TRUE(waitFor([&] { return requestsTo("GET", "/v1/user/settings") == 1; })) << "the settings hydrate";
    EXPECT_TRUE(waitFor([&] { return policy.isFresh(); })) << "the organisation policy";
    EXPECT_EQ(requestsTo("GET", "/billing/org/policy/effective"), 1);
    EXPECT_EQ(requestsTo("GET", "/instance/me"), 1) << "the launch probe";
    // The chat reloads for the account: a pull and the default data's seeding reach the stand-in.
    EXPECT_TRUE(waitFor([&] { return requestsTo("GET", "/chat/sessions") >= 1; }));
    EXPECT_TRUE(waitFor([&] { return requestsTo("POST", "/v1/internal/seed-defaults") >= 1; }));

    // Thirty seconds on, the chat's polling tick pulls again.
    ASSERT_TRUE(waitFor([&] { return env.clock.clock.pendingSleeps() > 0; }));
    // The baseline is read once something already sleeps on the clock. Advancing earlier would
    // leave nothing to wake, and the wait for pulls + 1 would run out.
    const int pulls = requestsTo("GET", "/chat/sessions");
    env.clock.clock.advance(30s);
    EXPECT_TRUE(waitFor([&] { return requestsTo("GET", "/chat/sessions") == pulls + 1; }));

    // Sign-out resets: the latches are saved and removed, the connection store is cleared.
    env.defaults.store().set(QStringLiteral("helpers.tour.v1.seen"), true);
    env.defaults.store().set(QStringLiteral("Quillstead.education.dictationHotkeyShown"), true);
    // Both latches are set after routing and just before this call, so finding them again after
    // the second sign-in shows that the sign-out saved them for the account and did not merely
    // delete them.
    auth->signOut();
    ASSERT_TRUE(waitFor([&] { return app.phase().is(Case::onboarding); }));
    EXPECT_EQ(app.onboardingEntry(), OnboardingEntry::full);
    EXPECT_FALSE(app.didCompleteOnboarding());
    EXPECT_FALSE(connections.connectionHost());
    EXPECT_FALSE(connections.lastKnownInstanceStatus());
    EXPECT_FALSE(policy.isFresh());
    EXPECT_FALSE(env.defaults.store().contains(QStringLiteral("helpers.tour.v1.seen")));
    EXPECT_FALSE(env.defaults.store().contains(QStringLiteral("Quillstead.education.dictationHotkeyShown")));

    // The same account signs in again and finds its latches.
    signIn();
    ASSERT_TRUE(app.resumeAfterSignIn());
    EXPECT_EQ(env.defaults.store().boolean(QStringLiteral("helpers.tour.v1.seen")), true);
    EXPECT_EQ(env.defaults.store().boolean(QStringLiteral("Quillstead.education.dictationHotkeyShown")), true);
    ASSERT_TRUE(waitFor([&] { return app.phase().is(Case::idle); }));
}

TEST_F(CoordinatorStandIn, WaitlistedAccountThenAdmitted)
{
    env.defaults.store().set(QStringLiteral("didCompleteOnboarding.") + devUser, true);
    devbackend::setInstanceStatus(backend, "waitlisted");
    AppCoordinator &app = make();
    app.start();
    signIn();
    ASSERT_TRUE(app.resumeAfterSignIn());
    ASSERT_TRUE(waitFor([&] { return app.onboardingEntry() == OnboardingEntry::waitlist; }));
    ASSERT_TRUE(app.capacitySnapshot());
    EXPECT_EQ(app.capacitySnapshot()->position, devbackend::waitlistPosition);
    EXPECT_EQ(app.capacitySnapshot()->total, devbackend::waitlistTotal);
    EXPECT_TRUE(app.capacitySnapshot()->joinedAt);

    // The user takes the dictation-only path while waiting; a later activation finds the seat.
    env.defaults.store().set(QStringLiteral("Quillstead.account.skipAssistantSetup"), true);
    app.completeOnboarding();
    ASSERT_TRUE(app.phase().is(Case::idle));
    // The backend's answer changes and the clock moves 301 s before the activation, so the check
    // which the activation starts already sees the admitted state. The entry stays waitlist; only
    // the standing in the snapshot tells the two situations apart.
    devbackend::setInstanceStatus(backend, "admitted");
    env.clock.clock.advance(301s);
    app.applicationDidBecomeActive();
    ASSERT_TRUE(waitFor([&] { return app.phase().is(Case::onboarding); }));
    EXPECT_EQ(app.onboardingEntry(), OnboardingEntry::waitlist);
    EXPECT_EQ(app.capacitySnapshot()->standing, CapacitySnapshot::Standing::admitted);
    EXPECT_TRUE(app.capacitySnapshot()->admitExpiresAt);
}

TEST_F(CoordinatorStandIn, APendingConsentSurvivesThreeFailedPostsAndIsPostedAtTheNextRouting)
{
    env.defaults.store().set(QStringLiteral("didCompleteOnboarding.") + devUser, true);
    env.defaults.store().set(QStringLiteral("quillstead.contextGather.pendingConsent"), true);
    // Three answers are queued to fail. The first routing uses them all up, which leaves the
    // fourth post to succeed.
    devbackend::failUserSettingsPosts(backend, {500, 503, 500});
    AppCoordinator &app = make();
    app.start();
    signIn();
    ASSERT_TRUE(app.resumeAfterSignIn());
    // This predicate has a side effect: each time waitFor polls it, the clock jumps to the next
    // wake reported within 10 s. Retry pauses therefore pass without real waiting, while the
    // chat's 30 s polling tick is not chased. It turns true at exactly three posts, so a fourth
    // would make the wait fail.
    const auto advanceShortWaits = [&] {
        if (const auto wake = env.clock.clock.nextWake(10s))
            env.clock.clock.advance(*wake);
        return requestsTo("POST", "/v1/user/settings") == 3;
    };
    ASSERT_TRUE(waitFor(advanceShortWaits));
    // The predicate is never true, so this simply runs the event loop for a while. A late handler
    // that wrongly dropped the consent after the last failure would get its chance before the
    // check.
    processEventsUntil([] { return false; }, 50);
    EXPECT_EQ(env.defaults.store().boolean(QStringLiteral("quillstead.contextGather.pendingConsent")), true);

    // The next routing posts it again, and it is stored.
    app.routeSignedInSession();
    ASSERT_TRUE(waitFor(
        [&] { return !env.defaults.store().contains(QStringLiteral("quillstead.contextGather.pendingConsent")); }));
    // Three failed posts plus the one that was stored.
    EXPECT_EQ(requestsTo("POST", "/v1/user/settings"), 4);
}

TEST_F(CoordinatorStandIn, TheAboutYouProfileMovesOnOnlyOnceTheStandInAcceptsIt)
{
    using Step = OnboardingCoordinator::Step;
    AppCoordinator &app = make();
    app.start();
    signIn();
    // Queued only after the sign-in and used up in order by the first two submits below; the third
    // submit is accepted.
    devbackend::failUserSettingsPosts(backend, {500, devbackend::droppedConnection});
    OnboardingCoordinator onboarding([&app] { return app.auth().isSignedIn(); });
    onboarding.jump(Step::aboutYou);
    AboutYouServices services = AboutYouServices::live(app);
    // Saving goes through the fixture's settings client, whose putStatus reaches the backend, so
    // the queued failures hit the screen's own save path.
    services.save = [this](QJsonObject body) { return settings.putStatus(std::move(body)); };
    AboutYouScreen screen(onboarding, services);
    screen.show();
    QTest::keyClicks(screen.findChild<QLineEdit *>(QStringLiteral("roleInput")), QStringLiteral("Engineer"));
    // The labels follow the order of the queued failures. A rejected save must end the saving
    // state, show the rejection and keep the step, or the user could neither retry nor see why.
    for (const char *outcome : {"500", "dropped connection"}) {
        screen.submit();
        ASSERT_TRUE(waitFor([&] { return !screen.saving(); })) << outcome;
        EXPECT_TRUE(screen.saveRejected()) << outcome;
        EXPECT_EQ(onboarding.step(), Step::aboutYou) << outcome;
    }
    screen.submit();
    ASSERT_TRUE(waitFor([&] { return onboarding.step() == Step::permissions; }));

    // The first name comes prefilled from the signed-in account.
    const std::vector<QJsonObject> sent = profileBodies();
    // Two rejected bodies and one accepted. All three must be equal, which shows that a failed
    // save loses nothing that was typed.
    EXPECT_EQ(sent.size(), 3);
    for (const QJsonObject &body : sent)
        EXPECT_EQ(body, profile(QStringLiteral("Dev"), QStringLiteral("Engineer")))
            << QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace
