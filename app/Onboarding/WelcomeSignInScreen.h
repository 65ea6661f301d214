#pragma once

#include "app/Onboarding/SignInModel.h"

#include <QWidget>

namespace quillstead {

class WelcomeSignInView;

// The first onboarding step: the view over the sign-in model. The model hears when the application
// becomes active again (back from the browser) and runs its rotation while the screen is shown.
class WelcomeSignInScreen final : public QWidget
{
    Q_OBJECT
public:
    WelcomeSignInScreen(OnboardingScreenFlow &flow, AuthCore &auth, const InstanceClient &instance,
                        SignInModel::Services services = {}, QWidget *parent = nullptr);

    SignInModel &model() const { return *m_model; }
    WelcomeSignInView &view() const { return *m_view; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void render();

    SignInModel *m_model = nullptr;      // parent: this
    WelcomeSignInView *m_view = nullptr; // parent: this
};

} // namespace quillstead
