/*
 * Checks the onboarding step order, the rules that skip steps, and the readiness probes behind one
 * of those rules. The next step is worked out from the current step plus four inputs: the two
 * window flags, the waitlist standing and the probed instance readiness. Step changes also depend
 * on a signed-in callback that each test supplies. Probes run as coroutines, so a test calls
 * settle before it reads their result, and advances the manual clock to get past the wait between
 * two attempts.
 */
#include "app/Services/Onboarding/OnboardingCoordinator.h"

#include "tests/support/ManualClock.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace quillstead;

namespace {

using Step = OnboardingCoordinator::Step;
using namespace std::chrono_literals;

const auto signedIn = [] { return true; };

// A probe answer that is ready without waiting: true or false decides the matter, and an empty
// value means ask again later.
QCoro::Task<std::optional<bool>> answer(std::optional<bool> value)
{
    co_return value;
}

CapacitySnapshot snapshot(CapacitySnapshot::Standing standing)
{
    CapacitySnapshot capacity;
    capacity.standing = standing;
    return capacity;
}

// Steps are compared as text so that a failure prints names, with none for the end of the flow.
std::string stepName(std::optional<Step> step)
{
    return step ? rawValue(*step).toStdString() : std::string("none");
}

// Several rounds, because a finished probe may queue further work that the next round has to
// deliver.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

TEST(OnboardingCoordinator, UpcomingStepFromEveryStepUnderEveryFlagSet)
{
    using Standing = CapacitySnapshot::Standing;
    const std::optional<Step> none;
    struct Row
    {
        const char *name;
        bool verbatimOnly;
        bool permissionsOnly;
        std::optional<Standing> standing;
        std::optional<bool> ready;
        // From signIn, aboutYou, waitlist, permissions, gesture, connections, provisioning.
        std::array<std::optional<Step>, 7> next;
    };
    // Two things remove provisioning after connections: a ready instance, or being waitlisted
    // without admission. A failed instance keeps the step, as does one not probed yet. Dictation
    // only ends the flow after gesture; permissions only leads straight to permissions and ends
    // there, even with the waitlist and dictation only set too.
    const std::vector<Row> rows{
        {"plain",
         false,
         false,
         {},
         {},
         {Step::aboutYou, Step::permissions, Step::permissions, Step::gesture, Step::connections, Step::provisioning,
          none}},
        {"instance failed",
         false,
         false,
         {},
         false,
         {Step::aboutYou, Step::permissions, Step::permissions, Step::gesture, Step::connections, Step::provisioning,
          none}},
        {"instance ready",
         false,
         false,
         {},
         true,
         {Step::aboutYou, Step::permissions, Step::permissions, Step::gesture, Step::connections, none, none}},
        {"waitlisted",
         false,
         false,
         Standing::waitlisted,
         {},
         {Step::aboutYou, Step::waitlist, Step::permissions, Step::gesture, Step::connections, none, none}},
        {"admitted",
         false,
         false,
         Standing::admitted,
         {},
         {Step::aboutYou, Step::waitlist, Step::permissions, Step::gesture, Step::connections, Step::provisioning,
          none}},
        {"admitted, ready",
         false,
         false,
         Standing::admitted,
         true,
         {Step::aboutYou, Step::waitlist, Step::permissions, Step::gesture, Step::connections, none, none}},
        {"dictation only",
         true,
         false,
         {},
         {},
         {Step::aboutYou, Step::permissions, Step::permissions, Step::gesture, none, none, none}},
        {"dictation only, waitlisted",
         true,
         false,
         Standing::waitlisted,
         {},
         {Step::aboutYou, Step::waitlist, Step::permissions, Step::gesture, none, none, none}},
        {"permissions only",
         false,
         true,
         {},
         {},
         {Step::permissions, Step::permissions, Step::permissions, none, none, none, none}},
        {"permissions only, waitlisted, dictation",
         true,
         true,
         Standing::waitlisted,
         false,
         {Step::permissions, Step::permissions, Step::permissions, none, none, none, none}},
    };
    for (const Row &row : rows) {
        // The index serves both the step list and the row's next array, so the two must keep the
        // same order and length.
        for (qsizetype i = 0; i < OnboardingCoordinator::allSteps().size(); ++i) {
            const Step from = OnboardingCoordinator::allSteps()[i];
            // Built anew for each step, as a probe result or standing would otherwise carry over
            // into the next check.
            OnboardingCoordinator onboarding(signedIn);
            onboarding.setVerbatimOnly(row.verbatimOnly);
            onboarding.setPermissionsOnly(row.permissionsOnly);
            if (row.standing)
                onboarding.setCapacity(snapshot(*row.standing));
            // One attempt with a decided answer is enough, so the 1 ms interval has no part in the
            // result; an unset value leaves readiness unknown.
            if (row.ready)
                onboarding.startReadinessProbes([ready = *row.ready] { return answer(ready); }, 1ms, 1);
            settle();
            onboarding.jump(from);
            EXPECT_EQ(stepName(onboarding.upcomingStep()), stepName(row.next[size_t(i)]))
                << row.name << ", from " << stepName(from);
        }
    }
}

TEST(OnboardingCoordinator, SignInIsSkippedOnlyInAPermissionsOnlyWindow)
{
    OnboardingCoordinator onboarding(signedIn);
    onboarding.setCapacity(snapshot(CapacitySnapshot::Standing::waitlisted));
    onboarding.setVerbatimOnly(true);
    EXPECT_FALSE(onboarding.shouldSkip(Step::signIn));
    onboarding.setPermissionsOnly(true);
    EXPECT_TRUE(onboarding.shouldSkip(Step::signIn));
    EXPECT_FALSE(onboarding.shouldSkip(Step::permissions));
}

TEST(OnboardingCoordinator, StepNumbersCountsAndFunnelSteps)
{
    struct Row
    {
        Step step;
        int number;
        std::optional<FunnelOnboardingStep> funnel;
    };
    // Waitlist shares number 2 with about-you, and provisioning shares 5 with connections, so
    // seven steps show as five numbers. Waitlist alone has no funnel step.
    const std::vector<Row> rows{
        {Step::signIn, 1, FunnelOnboardingStep::signIn},
        {Step::aboutYou, 2, FunnelOnboardingStep::aboutYou},
        {Step::waitlist, 2, std::nullopt},
        {Step::permissions, 3, FunnelOnboardingStep::permissions},
        {Step::gesture, 4, FunnelOnboardingStep::gesture},
        {Step::connections, 5, FunnelOnboardingStep::connections},
        {Step::provisioning, 5, FunnelOnboardingStep::provisioning},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(OnboardingCoordinator::displayNumber(row.step), row.number) << stepName(row.step);
        EXPECT_EQ(OnboardingCoordinator::funnelStep(row.step), row.funnel) << stepName(row.step);
    }
    OnboardingCoordinator onboarding(signedIn);
    EXPECT_EQ(onboarding.totalSteps(), 5);
    onboarding.setVerbatimOnly(true);
    // Dictation only drops connections and provisioning, which share one number: 5 - 1 = 4.
    EXPECT_EQ(onboarding.totalSteps(), 4);
}

TEST(OnboardingCoordinator, AJumpToTheCurrentStepPublishesNothingAndFinishingHappensOnce)
{
    OnboardingCoordinator onboarding(signedIn);
    QSignalSpy steps(&onboarding, &OnboardingCoordinator::stepChanged);
    QSignalSpy finishes(&onboarding, &OnboardingCoordinator::finishedChanged);
    onboarding.jump(Step::signIn);
    EXPECT_EQ(steps.count(), 0);
    onboarding.jump(Step::permissions);
    onboarding.setStep(Step::permissions);
    EXPECT_EQ(steps.count(), 1);

    onboarding.jump(Step::provisioning);
    // Nothing follows provisioning, so advance finishes the flow. The two calls after it change
    // nothing: finished is already true and can't be taken back.
    onboarding.advance();
    onboarding.setFinished(true);
    onboarding.setFinished(false);
    EXPECT_TRUE(onboarding.finished());
    EXPECT_EQ(finishes.count(), 1);
}

TEST(OnboardingCoordinator, SignedOutNothingMovesOffSignIn)
{
    // The coordinator asks the callback at the time of each move, so flipping this variable signs
    // the user out midway.
    bool in = true;
    OnboardingCoordinator onboarding([&in] { return in; });
    onboarding.jump(Step::permissions);
    in = false;
    // Back to sign-in is always allowed; from there, and from anywhere, nothing else is.
    onboarding.jump(Step::gesture);
    EXPECT_EQ(onboarding.step(), Step::permissions);
    onboarding.setFinished(true);
    onboarding.advance();
    EXPECT_FALSE(onboarding.finished());
    EXPECT_EQ(onboarding.step(), Step::permissions);
    onboarding.jump(Step::signIn);
    EXPECT_EQ(onboarding.step(), Step::signIn);
    onboarding.advance();
    onboarding.setStep(Step::aboutYou);
    EXPECT_EQ(onboarding.step(), Step::signIn);

    in = true;
    onboarding.advance();
    EXPECT_EQ(onboarding.step(), Step::aboutYou);
}

TEST(OnboardingCoordinator, ADecidedFirstProbeIsPublishedAtOnceAndNothingMoreIsAsked)
{
    test::ManualClock clock;
    OnboardingCoordinator onboarding(signedIn, clock);
    QSignalSpy ready(&onboarding, &OnboardingCoordinator::instanceReadyChanged);
    int calls = 0;
    onboarding.startReadinessProbes(
        [&calls] {
            ++calls;
            return answer(true);
        },
        4000ms, 75);
    settle();
    EXPECT_EQ(onboarding.instanceReady(), true);
    EXPECT_EQ(ready.count(), 1);
    EXPECT_EQ(calls, 1);
    // A decided answer ends the probing without a wait being started, although 75 attempts were
    // allowed.
    EXPECT_EQ(clock.pendingSleeps(), 0);
    EXPECT_FALSE(onboarding.probing());
    EXPECT_TRUE(onboarding.shouldSkip(Step::provisioning));
}

TEST(OnboardingCoordinator, AnUndecidedProbeIsAskedExactlyMaxAttemptsTimesAndNeverAgain)
{
    test::ManualClock clock;
    OnboardingCoordinator onboarding(signedIn, clock);
    int calls = 0;
    onboarding.startReadinessProbes(
        [&calls] {
            ++calls;
            return answer(std::nullopt);
        },
        4000ms, 3);
    // Six rounds are more than the three attempts need, so a fourth call would be seen. Settling
    // comes first so that the probe has started its wait before the clock moves.
    for (int i = 0; i < 6; ++i) {
        settle();
        clock.advance(4000ms);
    }
    settle();
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(onboarding.instanceReady().has_value());
    EXPECT_FALSE(onboarding.probing());
    // The third attempt is followed by a wait as well, so probing ends only 4 s after the last
    // undecided answer.
    EXPECT_EQ(clock.requestedSleeps(), (std::vector<std::chrono::milliseconds>{4000ms, 4000ms, 4000ms}));

    // A coordinator that has used up its probes ignores a second start: the answer true is not
    // fetched and readiness stays unknown.
    onboarding.startReadinessProbes(
        [&calls] {
            ++calls;
            return answer(true);
        },
        4000ms, 3);
    settle();
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(onboarding.instanceReady().has_value());

    // With zero attempts allowed, not even the first call is made.
    OnboardingCoordinator idle(signedIn, clock);
    idle.startReadinessProbes(
        [&calls] {
            ++calls;
            return answer(true);
        },
        4000ms, 0);
    settle();
    EXPECT_EQ(calls, 3);
}

TEST(OnboardingCoordinator, AGoneCoordinatorStopsItsProbes)
{
    test::ManualClock clock;
    int calls = 0;
    auto onboarding = std::make_unique<OnboardingCoordinator>(signedIn, clock);
    onboarding->startReadinessProbes(
        [&calls] {
            ++calls;
            return answer(std::nullopt);
        },
        4000ms, 75);
    settle();
    EXPECT_EQ(calls, 1);
    // Destroyed while the probe waits for its second attempt; the advances below would otherwise
    // wake that probe and raise the count to 2 or more.
    onboarding.reset();
    for (int i = 0; i < 3; ++i) {
        clock.advance(4000ms);
        settle();
    }
    EXPECT_EQ(calls, 1);
}
