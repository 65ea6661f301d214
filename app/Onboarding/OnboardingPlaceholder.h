#pragma once

#include "app/Services/Onboarding/OnboardingCoordinator.h"

#include <QWidget>

class QLabel;

namespace quillstead {

class AppCoordinator;
class OnbButton;
class OnbWindow;

// The page a step shows until its own screen is built: the step's title in the chrome, and one action.
// At sign-in it signs in through the browser and hands the account to the application coordinator (which
// may take a returning account straight to its session); elsewhere Continue moves the flow on.
class OnboardingPlaceholder : public QWidget
{
    Q_OBJECT

public:
    OnboardingPlaceholder(OnboardingCoordinator &onboarding, AppCoordinator &app, OnboardingCoordinator::Step step,
                          QWidget *parent = nullptr);

    OnbWindow *window() const { return m_window; }
    OnbButton *action() const { return m_action; }

private:
    void signIn();
    void onSignedInChanged(bool signedIn);

    OnboardingCoordinator &m_onboarding;
    AppCoordinator &m_app;
    OnboardingCoordinator::Step m_step;
    OnbWindow *m_window = nullptr; // parent: this
    OnbButton *m_action = nullptr; // parent: the window's content
    QLabel *m_error = nullptr;     // parent: the window's content
};

} // namespace quillstead
