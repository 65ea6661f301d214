#pragma once

#include "app/Services/Onboarding/OnboardingCoordinator.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace quillstead {

class Announcer;
class AppCoordinator;

// The first-run window's root: owns the flow's coordinator for its lifetime, shows the current step's
// screen (from the screen table), applies the application coordinator's entry, records each step reached
// and reports step views, returns to sign-in at sign-out, starts the instance and its probes on reaching
// permissions, and hands back to the application coordinator when the flow finishes.
class OnboardingContainer : public QWidget
{
    Q_OBJECT

public:
    explicit OnboardingContainer(AppCoordinator &app, QWidget *parent = nullptr);
    ~OnboardingContainer() override;

    OnboardingCoordinator &onboarding() { return *m_onboarding; }
    QWidget *screen() const { return m_screen; }
    Announcer &announcer() const { return *m_announcer; }
    // The step the shown screen was made for.
    OnboardingCoordinator::Step screenStep() const { return m_screenStep; }

private:
    void applyEntry();
    // Where the entry lands: sign-in while signed out, else the entry's step or, for full, the resume step.
    std::optional<OnboardingCoordinator::Step> expectedStep() const;
    void handleStepChange();
    void startInstanceEarly();
    void showScreen();
    void finish();

    AppCoordinator &m_app;
    OnboardingCoordinator *m_onboarding = nullptr; // parent: this
    QVBoxLayout *m_layout = nullptr;               // parent: this
    Announcer *m_announcer = nullptr;              // parent: this
    QPointer<QWidget> m_screen;
    OnboardingCoordinator::Step m_screenStep = OnboardingCoordinator::Step::signIn;
    bool m_stepViewSettled = false;
};

} // namespace quillstead
