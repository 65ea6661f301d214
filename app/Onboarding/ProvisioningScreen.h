#pragma once

#include "app/Onboarding/OnboardingFlowScreen.h"

#include <memory>

namespace quillstead {

class AppCoordinator;
class OnboardingCoordinator;

class InstanceClient;
class OnboardingScreenFlow;
class ProvisioningModel;
class ProvisioningView;

// The onboarding step that waits for the user's cloud instance: the view over its model, which
// runs while the screen is shown. The tip names the assistant hot key of the moment.
class ProvisioningScreen final : public OnboardingFlowScreen
{
    Q_OBJECT
public:
    ProvisioningScreen(OnboardingScreenFlow &flow, const InstanceClient &instance, QWidget *parent = nullptr);
    // The screen over the window's coordinator and the application coordinator, for the container.
    static ProvisioningScreen *make(OnboardingCoordinator &onboarding, AppCoordinator &app, QWidget *parent = nullptr);
    ~ProvisioningScreen() override;

    ProvisioningModel &model() const { return *m_model; }
    ProvisioningView &view() const { return *m_view; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void render();

    OnboardingScreenFlow &m_flow;
    ProvisioningModel *m_model = nullptr; // parent: this
    ProvisioningView *m_view = nullptr;   // parent: this
};

} // namespace quillstead
