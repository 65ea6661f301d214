#pragma once

#include "app/Onboarding/OnboardingFlowScreen.h"

#include <memory>

namespace quillstead {

class AppCoordinator;
class OnboardingCoordinator;

class InstanceClient;
class OnboardingScreenFlow;
class WaitlistModel;
class WaitlistView;

// The onboarding step of an account queued for a cloud instance: the view over its model, which
// checks for an opening while the screen is shown.
class WaitlistScreen final : public OnboardingFlowScreen
{
    Q_OBJECT
public:
    // reduceMotion: the desktop asks for less animation (the pulse dot then stands still).
    WaitlistScreen(OnboardingScreenFlow &flow, const InstanceClient &instance, bool reduceMotion,
                   QWidget *parent = nullptr);
    // The screen over the window's coordinator and the application coordinator, for the container.
    static WaitlistScreen *make(OnboardingCoordinator &onboarding, AppCoordinator &app, QWidget *parent = nullptr);
    ~WaitlistScreen() override;

    WaitlistModel &model() const { return *m_model; }
    WaitlistView &view() const { return *m_view; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void render();

    OnboardingScreenFlow &m_flow;
    WaitlistModel *m_model = nullptr; // parent: this
    WaitlistView *m_view = nullptr;   // parent: this
};

} // namespace quillstead
