#include "app/Onboarding/WaitlistScreen.h"

#include "app/Coordinator/AppCoordinator.h"
#include "app/Onboarding/OnboardingScreenFlow.h"
#include "app/Onboarding/WaitlistModel.h"
#include "app/Onboarding/WaitlistView.h"

#include "platform/Desktop/ReducedMotion.h"

#include <QVBoxLayout>

namespace quillstead {

WaitlistScreen *WaitlistScreen::make(OnboardingCoordinator &onboarding, AppCoordinator &app, QWidget *parent)
{
    return makeCoordinated<WaitlistScreen>(onboarding, app, app.instance(), ReducedMotion::requested(), parent);
}

WaitlistScreen::~WaitlistScreen()
{
    // The model's tasks read the flow: it goes first.
    delete m_model;
    m_model = nullptr;
}

WaitlistScreen::WaitlistScreen(OnboardingScreenFlow &flow, const InstanceClient &instance, bool reduceMotion,
                               QWidget *parent)
    : OnboardingFlowScreen(parent)
    , m_flow(flow)
    , m_model(new WaitlistModel(flow, instance, this))
    , m_view(new WaitlistView(reduceMotion, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    connect(m_model, &WaitlistModel::changed, this, &WaitlistScreen::render);
    connect(m_view, &WaitlistView::useDictationRequested, m_model, &WaitlistModel::useDictationWhileWaiting);
    connect(m_view, &WaitlistView::claimRequested, m_model, &WaitlistModel::claimSpot);
    render();
}

void WaitlistScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model->appear();
}

void WaitlistScreen::hideEvent(QHideEvent *event)
{
    m_model->disappear();
    QWidget::hideEvent(event);
}

void WaitlistScreen::render()
{
    m_view->setState({m_model->capacity(), m_flow.currentEmail(), m_model->railLabel(), m_model->claimWindowText(),
                      m_flow.stepCount()});
}

} // namespace quillstead
