#include "app/Onboarding/WelcomeSignInScreen.h"

#include "app/Coordinator/AppCoordinator.h"
#include "app/Onboarding/OnboardingScreenFlow.h"
#include "app/Onboarding/OnboardingTestimonials.h"
#include "app/Onboarding/TestimonialColumnView.h"
#include "app/Onboarding/WelcomeSignInView.h"
#include "app/Services/Diagnostics/SupportLinks.h"
#include "platform/Desktop/ReducedMotion.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QVBoxLayout>

namespace quillstead {

WelcomeSignInScreen *WelcomeSignInScreen::make(OnboardingCoordinator &onboarding, AppCoordinator &app, QWidget *parent)
{
    SignInModel::Services services;
    services.photos = &TestimonialPhotoCache::shared();
    auto *screen = makeCoordinated<WelcomeSignInScreen>(onboarding, app, app.auth(), app.instance(),
                                                        std::move(services), parent);
    screen->m_view->testimonialColumn()->setAnimated(!ReducedMotion::requested());
    return screen;
}

WelcomeSignInScreen::~WelcomeSignInScreen()
{
    // The model's tasks read the flow: it goes first.
    delete m_model;
    m_model = nullptr;
}

WelcomeSignInScreen::WelcomeSignInScreen(OnboardingScreenFlow &flow, AuthCore &auth, const InstanceClient &instance,
                                         SignInModel::Services services, QWidget *parent)
    : OnboardingFlowScreen(parent)
    , m_view(new WelcomeSignInView(services.photos ? *services.photos : TestimonialPhotoCache::offline(), this))
    , m_model(new SignInModel(flow, auth, instance, std::move(services), this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    connect(m_model, &SignInModel::changed, this, &WelcomeSignInScreen::render);
    connect(m_view, &WelcomeSignInView::primaryClicked, m_model, [this] { m_model->signInDirect(); });
    connect(m_view, &WelcomeSignInView::ssoRequested, m_model, &SignInModel::openSSO);
    connect(m_view, &WelcomeSignInView::workEmailEdited, m_model, &SignInModel::setWorkEmail);
    connect(m_view, &WelcomeSignInView::continueClicked, m_model, &SignInModel::signInEmailFirst);
    connect(m_view, &WelcomeSignInView::contactSupportClicked, this, [this] {
        if (const std::optional<QUrl> mail = m_model->supportMailURL(SupportLinks::supportEmail()))
            SupportLinks::open(*mail);
    });
    connect(m_view, &WelcomeSignInView::copyLinkClicked, this, [this] {
        if (const auto &notice = m_model->linkNotice())
            QGuiApplication::clipboard()->setText(notice->link.toString(QUrl::FullyEncoded));
    });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, m_model, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            m_model->applicationBecameActive();
    });
    render();
}

void WelcomeSignInScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model->appear();
}

void WelcomeSignInScreen::hideEvent(QHideEvent *event)
{
    m_model->disappear();
    QWidget::hideEvent(event);
}

void WelcomeSignInScreen::render()
{
    const std::optional<SignInLinkNotice> &notice = m_model->linkNotice();
    m_view->setState({m_model->primaryTitle(), m_model->error(), m_model->showSSO(), m_model->continueEnabled(),
                      m_model->stepCount(), m_model->cycle(), notice ? notice->text : QString(),
                      notice ? notice->link.toString(QUrl::FullyEncoded) : QString(), m_model->dictationOnly(),
                      m_model->supportMailURL(SupportLinks::supportEmail()).has_value()});
}

} // namespace quillstead
