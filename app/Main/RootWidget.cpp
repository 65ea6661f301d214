#include "app/Main/RootWidget.h"

#include "app/Coordinator/AppCoordinator.h"
#include "app/Onboarding/InterimOnboardingPage.h"
#include "app/Services/Updates/ClientUpdateGate.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace quillstead {

QWidget *makeLaunchSplash(QWidget *parent)
{
    auto *splash = new QWidget(parent); // parent: the caller's
    splash->setObjectName(QStringLiteral("launchSplash"));
    auto *layout = new QVBoxLayout(splash);
    auto *busy = new QProgressBar(splash);
    busy->setObjectName(QStringLiteral("launchBusy"));
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedWidth(160);
    layout->addStretch();
    layout->addWidget(busy, 0, Qt::AlignCenter);
    layout->addStretch();
    return splash;
}

RootWidget::RootWidget(AppCoordinator &coordinator, ClientUpdateGate &updateGate, QWidget *parent)
    : QWidget(parent)
    , m_coordinator(coordinator)
    , m_updateGate(updateGate)
{
    setObjectName(QStringLiteral("rootWidget"));
    m_stack = new QStackedLayout(this);
    m_splash = makeLaunchSplash(this);
    m_stack->addWidget(m_splash);

    auto *placeholder = new QLabel(QStringLiteral("An update is required to keep using Ondi."), this);
    placeholder->setObjectName(QStringLiteral("updateRequiredOverlay"));
    placeholder->setAlignment(Qt::AlignCenter);
    placeholder->setAutoFillBackground(true);
    placeholder->hide();
    m_updateOverlay = placeholder;

    connect(&coordinator, &AppCoordinator::phaseChanged, this, &RootWidget::updateRoute);
    connect(&coordinator, &AppCoordinator::didCompleteOnboardingChanged, this, &RootWidget::updateRoute);
    connect(&coordinator, &AppCoordinator::onboardingActiveChanged, this, &RootWidget::updateRoute);
    connect(&coordinator, &AppCoordinator::showHelpSheetChanged, this, &RootWidget::updateHelpSheet);
    connect(&updateGate, &ClientUpdateGate::requiredChanged, this, &RootWidget::updateUpdateOverlay);
    updateRoute();
    updateUpdateOverlay();
}

QWidget *RootWidget::current() const
{
    return m_stack->currentWidget();
}

void RootWidget::setUpdateRequiredOverlay(QWidget *overlay)
{
    delete m_updateOverlay;
    m_updateOverlay = overlay;
    overlay->setParent(this);
    updateUpdateOverlay();
}

void RootWidget::updateRoute()
{
    const RootRoute route =
        RootRouteRules::resolve(m_coordinator.phase().is(CoordinatorPhase::Case::launching),
                                m_coordinator.didCompleteOnboarding(), m_coordinator.onboardingActive());
    if (m_routedOnce && route == m_route)
        return;
    m_routedOnce = true;
    m_route = route;
    if (m_routed)
        m_routed->deleteLater();
    m_routed = nullptr;
    switch (route) {
    case RootRoute::launch:
        m_stack->setCurrentWidget(m_splash);
        break;
    case RootRoute::main:
        m_routed = m_coordinator.services().views->createMainContent(m_coordinator, this);
        break;
    case RootRoute::onboarding:
        m_routed = new InterimOnboardingPage(m_coordinator, this); // parent: this
        break;
    }
    if (m_routed) {
        m_stack->addWidget(m_routed);
        m_stack->setCurrentWidget(m_routed);
    }
    static const char *const names[] = {"launch", "main", "onboarding"};
    qCInfo(Log::app, "root route: %s", names[int(route)]);
    m_updateOverlay->raise();
    Q_EMIT routeChanged(route);
}

void RootWidget::updateHelpSheet()
{
    if (!m_coordinator.showHelpSheet()) {
        if (m_helpSheet)
            m_helpSheet->close();
        return;
    }
    if (m_helpSheet)
        return;
    auto *sheet = new QDialog(this); // parent: this
    sheet->setObjectName(QStringLiteral("helpSheet"));
    sheet->setWindowTitle(QStringLiteral("Help & Feedback"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(sheet);
    layout->addWidget(new QLabel(QStringLiteral("Help & Feedback"), sheet));
    const QPointer<AppCoordinator> coordinator(&m_coordinator);
    connect(sheet, &QDialog::finished, this, [coordinator] {
        if (coordinator)
            coordinator->setShowHelpSheet(false);
    });
    m_helpSheet = sheet;
    sheet->open();
}

void RootWidget::updateUpdateOverlay()
{
    m_updateOverlay->setVisible(m_updateGate.required());
    m_updateOverlay->setGeometry(rect());
    m_updateOverlay->raise();
}

void RootWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_updateOverlay->setGeometry(rect());
}

} // namespace quillstead
