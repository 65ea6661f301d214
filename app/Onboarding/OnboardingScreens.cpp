#include "app/Onboarding/OnboardingScreens.h"

#include "app/Onboarding/AboutYouScreen.h"
#include "app/Onboarding/ConnectionsScreen.h"
#include "app/Onboarding/GesturePracticeScreen.h"
#include "app/Onboarding/OnboardingPlaceholder.h"
#include "app/Onboarding/PermissionsScreen.h"
#include "app/Onboarding/ProvisioningScreen.h"
#include "app/Onboarding/WaitlistScreen.h"
#include "app/Onboarding/WelcomeSignInScreen.h"

namespace quillstead {

using Step = OnboardingCoordinator::Step;

// Keep one row per screen, in step order, so additions merge cleanly.
const std::vector<OnboardingScreenRow> &onboardingScreenRows()
{
    static const std::vector<OnboardingScreenRow> rows{
        {Step::signIn,
         [](const OnboardingScreenContext &c) -> QWidget * { return WelcomeSignInScreen::make(c.onboarding, c.app); }},
        {Step::aboutYou,
         [](const OnboardingScreenContext &c) -> QWidget * {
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
        if (row.step == step && row.make)
            return row.make(context);
    }
    return makePlaceholderScreen(context, step);
}

QString onboardingStepTitle(Step step)
{
    switch (step) {
    case Step::signIn:
        return QStringLiteral("Sign in");
    case Step::aboutYou:
        return QStringLiteral("About you");
    case Step::waitlist:
        return QStringLiteral("Waitlist");
    case Step::permissions:
        return QStringLiteral("Permissions");
    case Step::gesture:
        return QStringLiteral("Practice");
    case Step::connections:
        return QStringLiteral("Connections");
    case Step::provisioning:
        break;
    }
    return QStringLiteral("Setting up");
}

QWidget *makePlaceholderScreen(const OnboardingScreenContext &context, Step step)
{
    return new OnboardingPlaceholder(context.onboarding, context.app, step);
}

} // namespace quillstead
