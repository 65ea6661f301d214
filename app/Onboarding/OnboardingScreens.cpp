/*
 * Holds a table that pairs each onboarding step with a factory, and builds a step's screen by
 * looking up its row. The coordinators reach a factory only through the context passed at the
 * call, so the table itself is tied to no window.
 */
#include "app/Onboarding/OnboardingScreens.h"

#include "app/Onboarding/AboutYouScreen.h"
#include "app/Onboarding/ConnectionsScreen.h"
#include "app/Onboarding/GesturePracticeScreen.h"
#include "app/Onboarding/PermissionsScreen.h"
#include "app/Onboarding/ProvisioningScreen.h"
#include "app/Onboarding/WaitlistScreen.h"
#include "app/Onboarding/WelcomeSignInScreen.h"

namespace quillstead {

using Step = OnboardingCoordinator::Step;

// Keep one row per screen, in step order, so additions merge cleanly.
const std::vector<OnboardingScreenRow> &onboardingScreenRows()
{
    // Built on the first call and shared by later ones. The lambdas capture nothing, so no
    // coordinator is kept alive or left dangling here.
    static const std::vector<OnboardingScreenRow> rows{
        {Step::signIn,
         [](const OnboardingScreenContext &c) -> QWidget * { return WelcomeSignInScreen::make(c.onboarding, c.app); }},
        {Step::aboutYou,
         [](const OnboardingScreenContext &c) -> QWidget * {
             // Created without a parent, which leaves ownership with the caller.
             return new AboutYouScreen(c.onboarding, AboutYouServices::live(c.app));
         }},
        {Step::waitlist,
         [](const OnboardingScreenContext &c) -> QWidget * { return WaitlistScreen::make(c.onboarding, c.app); }},
        {Step::permissions,
         [](const OnboardingScreenContext &c) -> QWidget * { return PermissionsScreen::make(c.onboarding, c.app); }},
        {Step::gesture,
         [](const OnboardingScreenContext &c) -> QWidget * { return makeGesturePracticeScreen(c.onboarding, c.app); }},
        {Step::connections,
         [](const OnboardingScreenContext &c) -> QWidget * { return ConnectionsScreen::make(c.onboarding, c.app); }},
        {Step::provisioning,
         [](const OnboardingScreenContext &c) -> QWidget * { return ProvisioningScreen::make(c.onboarding, c.app); }},
    };
    return rows;
}

QWidget *makeOnboardingScreen(const OnboardingScreenContext &context, Step step)
{
    for (const OnboardingScreenRow &row : onboardingScreenRows()) {
        // The first matching row wins, so a second row for the same step would have no effect.
        // Calling an empty std::function throws, hence the test of make.
        if (row.step == step && row.make)
            return row.make(context);
    }
    // Unreachable while every step has a row; an empty page beats a crash if one is missed.
    Q_ASSERT_X(false, "makeOnboardingScreen", "a step without a screen row");
    // The assertion stops debug builds only; a release build comes on to here, and the caller
    // still gets a widget it can show and must own.
    return new QWidget;
}

} // namespace quillstead
