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

// One row per screen (OnboardingScreens.cpp); every step has one.
struct OnboardingScreenRow
{
    OnboardingCoordinator::Step step;
    OnboardingScreenFactory make;
};

const std::vector<OnboardingScreenRow> &onboardingScreenRows();

// The step's screen from its row. The caller owns the widget.
QWidget *makeOnboardingScreen(const OnboardingScreenContext &context, OnboardingCoordinator::Step step);

} // namespace quillstead
