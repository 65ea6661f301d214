#pragma once

#include <QWidget>

namespace quillstead {

class InstanceClient;
class OnboardingScreenFlow;
class ProvisioningModel;
class ProvisioningView;

// The onboarding step that waits for the user's cloud instance: the view over its model, which
// runs while the screen is shown. The tip names the assistant hot key of the moment.
class ProvisioningScreen final : public QWidget
{
    Q_OBJECT
public:
    ProvisioningScreen(OnboardingScreenFlow &flow, const InstanceClient &instance, QWidget *parent = nullptr);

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
