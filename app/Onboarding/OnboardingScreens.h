#pragma once

#include "app/Services/Onboarding/OnboardingCoordinator.h"

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace quillstead {

class AppCoordinator;

// What every onboarding screen is built with.
struct OnboardingScreenContext
{
    OnboardingCoordinator &onboarding;
    AppCoordinator &app;
};

using OnboardingScreenFactory = std::function<QWidget *(const OnboardingScreenContext &)>;

// One row per screen (OnboardingScreens.cpp). A step without a row shows the placeholder page.
struct OnboardingScreenRow
{
    OnboardingCoordinator::Step step;
    OnboardingScreenFactory make;
};

const std::vector<OnboardingScreenRow> &onboardingScreenRows();

// The step's screen from its row, or the placeholder. The caller owns the widget.
QWidget *makeOnboardingScreen(const OnboardingScreenContext &context, OnboardingCoordinator::Step step);

// The title a step's screen shows in the title bar.
QString onboardingStepTitle(OnboardingCoordinator::Step step);

// A plain page in the onboarding chrome for a step whose screen is not built: its title and a way on
// (sign-in through the browser at signIn, Continue elsewhere).
QWidget *makePlaceholderScreen(const OnboardingScreenContext &context, OnboardingCoordinator::Step step);

} // namespace quillstead
