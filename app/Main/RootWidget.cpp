/*
 * Keeps the window in step with the coordinator's state. A stacked layout holds the splash and the
 * current routed page, while the getting-to-know-you host and the update notice are plain children
 * laid over it, with the notice on top. The update methods take no state from the signals that
 * call them but read it afresh, so repeated calls are harmless. The help sheet is a separate
 * dialog that writes its closing back to the coordinator.
 */
#include "app/Main/RootWidget.h"

#include "app/Coordinator/AppCoordinator.h"
#include "app/Main/GettingToKnowYou/ContextGatherViewModel.h"
#include "app/Main/GettingToKnowYou/GettingToKnowYouView.h"
#include "app/Main/Sidebar/FeedbackSheet.h"
#include "app/Onboarding/OnboardingContainer.h"
#include "app/Services/Diagnostics/SupportLinks.h"
#include "app/Services/Updates/ClientUpdateGate.h"
#include "core/Services/Account/AuthCore.h"
#include "core/Services/Config/NotificationHub.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Memory/ContextGather.h"
#include "ui/ActivitySpinner.h"
#include "ui/OpacityFade.h"

#include <QDialog>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace quillstead {

namespace {

constexpr int LaunchSpinnerDiameter = 24;

} // namespace

QWidget *makeLaunchSplash(QWidget *parent)
{
    auto *splash = new QWidget(parent); // parent: the caller's
    splash->setObjectName(QStringLiteral("launchSplash"));
    auto *layout = new QVBoxLayout(splash);
    auto *busy = new ActivitySpinner(LaunchSpinnerDiameter, splash);
    busy->setObjectName(QStringLiteral("launchBusy"));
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

    // The notice stays out of the stack so that it can cover whichever page is current. It must
    // exist before the first updateRoute, which raises it without a null check.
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
    connect(&coordinator, &AppCoordinator::gettingToKnowYouChanged, this, &RootWidget::updateGettingToKnowYou);
    // The host needs both a launch and finished onboarding, so either change can be the one that
    // brings it up.
    connect(&coordinator, &AppCoordinator::didCompleteOnboardingChanged, this, &RootWidget::updateGettingToKnowYou);
    // This sets the coordinator's state and builds nothing itself; the host follows through
    // updateGettingToKnowYou.
    connect(&NotificationHub::shared(), &NotificationHub::posted, this, [this](const QString &name) {
        if (name == ContextGatherKeys::readNowNotification)
            m_coordinator.setGettingToKnowYou(GettingToKnowYouLaunch{QUuid::createUuid(), GatherTrigger::manual});
    });
    connect(&updateGate, &ClientUpdateGate::requiredChanged, this, &RootWidget::updateUpdateOverlay);
    // Signals report later changes, so the state as it stands now has to be applied by hand.
    updateRoute();
    updateGettingToKnowYou();
    updateUpdateOverlay();
}

QWidget *RootWidget::current() const
{
    return m_stack->currentWidget();
}

// Takes ownership of the overlay, which must be non-null and different from the installed one,
// since that is deleted first. setParent hides a widget, so the closing update is what shows it
// again if an update is required.
void RootWidget::setUpdateRequiredOverlay(QWidget *overlay)
{
    delete m_updateOverlay;
    m_updateOverlay = overlay;
    overlay->setParent(this);
    updateUpdateOverlay();
}

void RootWidget::updateRoute()
{
    const RootRoute route
        = RootRouteRules::resolve(m_coordinator.phase().is(CoordinatorPhase::Case::launching),
                                  m_coordinator.didCompleteOnboarding(), m_coordinator.onboardingActive());
    // Several signals can resolve to the same route, and returning here keeps the current page
    // with its state. The flag lets the first call through even if m_route already holds the
    // resolved value.
    if (m_routedOnce && route == m_route)
        return;
    m_routedOnce = true;
    m_route = route;
    // The change may have been set off from within the page being replaced, so its deletion waits
    // for the event loop. The splash is not held in m_routed and so stays available for the launch
    // route.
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
        m_routed = new OnboardingContainer(m_coordinator, this); // parent: this
        break;
    }
    if (m_routed) {
        m_stack->addWidget(m_routed);
        m_stack->setCurrentWidget(m_routed);
    }
    // Indexed by the route's numeric value, so the names must follow the order of RootRoute's
    // enumerators.
    static const char *const names[] = {"launch", "main", "onboarding"};
    qCInfo(Log::app, "root route: %s", names[int(route)]);
    // A page just added lies above its older siblings. Raising the host first and the notice
    // second restores the order page, host, notice.
    if (m_gettingToKnowYou)
        m_gettingToKnowYou->raise();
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
    // A sheet that is already open is kept, along with what the user has entered.
    if (m_helpSheet)
        return;
    auto *sheet
        = new FeedbackSheet(m_coordinator.auth().isSignedIn(), SupportLinks::supportEmail(), this); // parent: this
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // The sheet can finish after the coordinator is gone, hence the guarded pointer. Writing false
    // back when the user closes the sheet lets a later request open a new one.
    const QPointer<AppCoordinator> coordinator(&m_coordinator);
    connect(sheet, &QDialog::finished, this, [coordinator] {
        if (coordinator)
            coordinator->setShowHelpSheet(false);
    });
    m_helpSheet = sheet;
    sheet->open();
}

void RootWidget::updateGettingToKnowYou()
{
    const std::optional<GettingToKnowYouLaunch> &launch = m_coordinator.gettingToKnowYou();
    const bool show = launch && m_coordinator.didCompleteOnboarding();
    // Acts when the wanted state and the host's presence differ. A launch set during onboarding
    // gives false with no host, so nothing happens; once onboarding completes it gives true and
    // the host is built. A second launch while a host is up leaves that host and its trigger as
    // they are.
    if (show == bool(m_gettingToKnowYou))
        return;
    if (!show) {
        // Leaves at once for the rules (no more polling), and fades out for the eye.
        GettingToKnowYouHost *host = m_gettingToKnowYou;
        // Cleared before the fade, so a launch arriving meanwhile builds a new host, and resizing
        // or raising no longer touches the leaving one. The callback deletes it through the local
        // pointer.
        m_gettingToKnowYou = nullptr;
        host->viewModel().cancelPoll();
        host->leave([host] { host->deleteLater(); });
        return;
    }
    qCInfo(Log::app, "getting to know you: shown");
    auto *host = new GettingToKnowYouHost(m_coordinator, launch->trigger, this); // parent: this
    m_gettingToKnowYou = host;
    // No layout manages the host, so it gets its size here and again in resizeEvent.
    host->setGeometry(rect());
    // The update notice stays over it; the host hides what lies under it as it shows.
    m_updateOverlay->raise();
    host->show();
    host->fade()->fadeTo(1);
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
    if (m_gettingToKnowYou)
        m_gettingToKnowYou->setGeometry(rect());
    // Done even while the notice is hidden, so it already has the right size when it appears; the
    // stack sizes its own pages.
    m_updateOverlay->setGeometry(rect());
}

} // namespace quillstead
