#include "app/Onboarding/OnboardingContainer.h"
#include "app/Onboarding/OnboardingChrome.h"
#include "app/Onboarding/OnboardingScreens.h"
#include "app/Services/Onboarding/CoordinatorKeys.h"
#include "tests/app/Coordinator/CoordinatorFixture.h"
#include "tests/support/RecordingAnalytics.h"
#include "tests/support/TempFixtures.h"
#include "ui/Announcer.h"

#include <QAbstractButton>
#include <QApplication>

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;
using Step = OnboardingCoordinator::Step;
using Case = CoordinatorPhase::Case;

namespace {

QStringList viewedSteps(const ScopedRecordingAnalytics &analytics)
{
    QStringList steps;
    for (const auto &event : analytics.sink->named(QStringLiteral("onboarding_step_viewed")))
        steps.append(event.properties.value(QStringLiteral("step")).toString());
    return steps;
}

// Signed in, not onboarded, started: the application is in the full onboarding flow.
AppCoordinator &startInOnboarding(CoordinatorFixture &f, std::optional<QString> recorded = std::nullopt)
{
    f.signInBeforeLaunch();
    if (recorded)
        f.defaults().set(QStringLiteral("onboarding.lastStep.") + CoordinatorFixture::sub, *recorded);
    AppCoordinator &app = f.make();
    app.start();
    EXPECT_TRUE(app.phase().is(Case::onboarding));
    return app;
}

} // namespace

TEST(OnboardingContainer, AResumedFullFlowOpensAtTheRecordedStepAndReportsOnlyIt)
{
    CoordinatorFixture f;
    ScopedRecordingAnalytics analytics; // after the fixture's own facade, so it is the one in force
    AppCoordinator &app = startInOnboarding(f, QStringLiteral("gesture"));
    OnboardingContainer container(app);
    EXPECT_EQ(container.onboarding().step(), Step::gesture);
    EXPECT_EQ(container.screenStep(), Step::gesture);
    EXPECT_EQ(viewedSteps(analytics), QStringList{QStringLiteral("gesture")});
}

TEST(OnboardingContainer, ANewFlowStaysAtSignInAndReportsIt)
{
    CoordinatorFixture f;
    ScopedRecordingAnalytics analytics; // after the fixture's own facade, so it is the one in force
    AppCoordinator &app = startInOnboarding(f);
    OnboardingContainer container(app);
    EXPECT_EQ(container.onboarding().step(), Step::signIn);
    EXPECT_EQ(viewedSteps(analytics), QStringList{QStringLiteral("sign_in")});
    auto *window = container.screen()->findChild<OnbWindow *>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->titleBar()->titleLabel()->text(), QStringLiteral("Sign in"));
    EXPECT_EQ(window->step(), 1);
    EXPECT_EQ(window->totalSteps(), 5);
}

TEST(OnboardingContainer, StepsAreRecordedReportedAndTheWaitlistIsNeither)
{
    CoordinatorFixture f;
    ScopedRecordingAnalytics analytics; // after the fixture's own facade, so it is the one in force
    AppCoordinator &app = startInOnboarding(f);
    OnboardingContainer container(app);
    OnboardingCoordinator &onboarding = container.onboarding();
    onboarding.jump(Step::aboutYou);
    EXPECT_EQ(app.onboardingResumeStep(), Step::aboutYou);
    onboarding.jump(Step::waitlist);
    EXPECT_EQ(app.onboardingResumeStep(), Step::aboutYou);
    EXPECT_EQ(viewedSteps(analytics), (QStringList{QStringLiteral("sign_in"), QStringLiteral("about_you")}));
    EXPECT_EQ(container.screenStep(), Step::waitlist);
}

TEST(OnboardingContainer, APermissionsEntryRecordsNothingAndFinishingCompletesOnce)
{
    CoordinatorFixture f;
    ScopedRecordingAnalytics analytics; // after the fixture's own facade, so it is the one in force
    f.signInBeforeLaunch();
    f.markOnboarded();
    AppCoordinator &app = f.make();
    app.start();
    ASSERT_TRUE(f.settleUntil([&] { return app.phase().is(Case::idle); }));
    app.enterAccessibilityPermissionGate();
    ASSERT_EQ(app.onboardingEntry(), OnboardingEntry::permissions);
    OnboardingContainer container(app);
    OnboardingCoordinator &onboarding = container.onboarding();
    EXPECT_TRUE(onboarding.permissionsOnly());
    EXPECT_EQ(onboarding.step(), Step::permissions);
    EXPECT_FALSE(app.onboardingResumeStep());
    EXPECT_EQ(viewedSteps(analytics), QStringList{QStringLiteral("permissions")});
    EXPECT_FALSE(onboarding.probesStarted()) << "a permissions-only window starts no instance";

    auto *next = container.screen()->findChild<QAbstractButton *>(QStringLiteral("primary"));
    ASSERT_NE(next, nullptr);
    next->click();
    EXPECT_TRUE(onboarding.finished());
    const auto completed = analytics.sink->named(QStringLiteral("onboarding_completed"));
    ASSERT_EQ(completed.size(), 1);
    EXPECT_EQ(completed.first().properties.value(QStringLiteral("verbatim_only")), QVariant(false));
    EXPECT_TRUE(app.phase().is(Case::idle));
}

TEST(OnboardingContainer, ReachingPermissionsStartsTheInstanceOnceAndSignOutReturnsToSignIn)
{
    CoordinatorFixture f;
    AppCoordinator &app = startInOnboarding(f);
    f.defaults().set(CoordinatorKeys::skipAssistantSetup, true);
    OnboardingContainer container(app);
    OnboardingCoordinator &onboarding = container.onboarding();
    onboarding.jump(Step::permissions);
    EXPECT_TRUE(onboarding.probesStarted());
    EXPECT_FALSE(f.defaults().contains(CoordinatorKeys::skipAssistantSetup));
    // The scripted instance runs with a host: provisioning drops out.
    ASSERT_TRUE(f.settleUntil([&] { return onboarding.instanceReady().has_value(); }));
    EXPECT_EQ(onboarding.instanceReady(), true);
    onboarding.jump(Step::connections);
    EXPECT_FALSE(onboarding.upcomingStep());

    app.auth().signOut();
    ASSERT_TRUE(f.settleUntil([&] { return onboarding.step() == Step::signIn; }));
    onboarding.jump(Step::gesture);
    EXPECT_EQ(onboarding.step(), Step::signIn);
}

TEST(OnboardingContainer, EveryStepHasAScreenInTheChromeWhoseHelpLinkRaisesTheHelpSheet)
{
    CoordinatorFixture f;
    AppCoordinator &app = startInOnboarding(f);
    OnboardingContainer container(app);
    for (const Step step : OnboardingCoordinator::allSteps()) {
        container.onboarding().jump(step);
        ASSERT_EQ(container.screenStep(), step);
        auto *window = container.screen()->findChild<OnbWindow *>();
        ASSERT_NE(window, nullptr) << rawValue(step).toStdString();
        EXPECT_EQ(window->step(), OnboardingCoordinator::displayNumber(step));
    }
    app.setShowHelpSheet(false);
    container.screen()->findChild<OnbWindow *>()->titleBar()->helpLink()->click();
    EXPECT_TRUE(app.showHelpSheet());
}

TEST(OnboardingContainer, EveryStepIsSaidByItsHeadingAsItAppears)
{
    CoordinatorFixture f;
    AppCoordinator &app = startInOnboarding(f);
    OnboardingContainer container(app);
    container.show();
    for (const Step step : OnboardingCoordinator::allSteps()) {
        SCOPED_TRACE(rawValue(step).toStdString());
        container.onboarding().jump(step);
        ASSERT_TRUE(processEventsUntil([&] { return !container.announcer().isGathering(); }));
        const QString said = container.announcer().lastAnnouncement();
        EXPECT_FALSE(said.isEmpty());
        // The focused control is read anyway: the step is told by more than its button.
        if (const QWidget *focused = QApplication::focusWidget())
            EXPECT_NE(said, focused->accessibleName());
        if (step == Step::permissions)
            EXPECT_EQ(said, QStringLiteral("Three permissions and you're in."));
    }
}
