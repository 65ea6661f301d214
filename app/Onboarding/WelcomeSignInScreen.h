#pragma once

#include "app/Onboarding/OnboardingFlowScreen.h"
#include "app/Onboarding/SignInModel.h"

#include <memory>

namespace quillstead {

class AppCoordinator;
class OnboardingCoordinator;

class WelcomeSignInView;

// The first onboarding step: the view over the sign-in model. The model hears when the application
// becomes active again (back from the browser) and runs its rotation while the screen is shown.
class WelcomeSignInScreen final : public OnboardingFlowScreen
{
    Q_OBJECT
public:
    WelcomeSignInScreen(OnboardingScreenFlow &flow, AuthCore &auth, const InstanceClient &instance,
                        SignInModel::Services services = {}, QWidget *parent = nullptr);
    // The screen over the window's coordinator and the application coordinator, for the container.
    static WelcomeSignInScreen *make(OnboardingCoordinator &onboarding, AppCoordinator &app, QWidget *parent = nullptr);
    ~WelcomeSignInScreen() override;

    SignInModel &model() const { return *m_model; }
    WelcomeSignInView &view() const { return *m_view; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void render();

    // The view first: it takes the photo cache from the services the model keeps.
    WelcomeSignInView *m_view = nullptr; // parent: this
    SignInModel *m_model = nullptr;      // parent: this
};

} // namespace quillstead
