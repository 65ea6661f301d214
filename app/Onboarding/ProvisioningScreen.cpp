/*
 * Joins the provisioning model to its view. A change in the model or in the hot-key label leads to
 * render(), which gathers the current values into one state object for the view. The view's
 * signals go the other way, to the model's retry() or to a support mail. Show and hide events
 * reach the model as appear() and disappear().
 */
#include "app/Onboarding/ProvisioningScreen.h"

#include "app/Coordinator/AppCoordinator.h"
#include "app/Onboarding/OnboardingScreenFlow.h"
#include "app/Onboarding/ProvisioningModel.h"
#include "app/Onboarding/ProvisioningView.h"
#include "app/Services/Diagnostics/SupportLinks.h"
#include "app/Services/Voice/HotkeyBinding.h"

#include <QVBoxLayout>

namespace quillstead {

ProvisioningScreen *ProvisioningScreen::make(OnboardingCoordinator &onboarding, AppCoordinator &app, QWidget *parent)
{
    return makeCoordinated<ProvisioningScreen>(onboarding, app, app.instance(), parent);
}

// The model is also a child of this widget. Deleting it here takes it out of the child list, so
// ~QWidget does not delete it again; the view is left to ~QWidget.
ProvisioningScreen::~ProvisioningScreen()
{
    // The model's tasks read the flow: it goes first.
    delete m_model;
    m_model = nullptr;
}

ProvisioningScreen::ProvisioningScreen(OnboardingScreenFlow &flow, const InstanceClient &instance, QWidget *parent)
    : OnboardingFlowScreen(parent)
    , m_flow(flow)
    , m_model(new ProvisioningModel(flow, instance, this))
    , m_view(new ProvisioningView(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    connect(m_model, &ProvisioningModel::changed, this, &ProvisioningScreen::render);
    connect(&HotkeyBinding::shared(), &HotkeyBinding::labelChanged, this, &ProvisioningScreen::render);
    connect(m_view, &ProvisioningView::retryRequested, m_model, &ProvisioningModel::retry);
    connect(m_view, &ProvisioningView::contactSupportRequested, this, [this] {
        if (const std::optional<QUrl> mail = m_model->supportMailURL(SupportLinks::supportEmail()))
            SupportLinks::open(*mail);
    });
    // Neither signal has fired yet, so the first state is pushed by hand.
    render();
}

void ProvisioningScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model->appear();
}

void ProvisioningScreen::hideEvent(QHideEvent *event)
{
    m_model->disappear();
    QWidget::hideEvent(event);
}

void ProvisioningScreen::render()
{
    // The braces fill ProvisioningViewState by position, so this order must follow the struct's
    // field order. The two flags, timedOut and canContactSupport, could be swapped without a
    // compile error.
    m_view->setState({m_model->statusText(), m_model->error(), m_model->activeIdx(), m_model->elapsed(),
                      HotkeyBinding::shared().label(HotkeyMode::assistant), m_flow.stepCount(), m_model->timedOut(),
                      m_model->supportMailURL(SupportLinks::supportEmail()).has_value()});
}

} // namespace quillstead
