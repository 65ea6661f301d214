/*
 * Turns the coordinator's signals into screens, records and background work. An entry or a
 * sign-out only moves the coordinator; the resulting stepChanged then swaps the screen and handles
 * the step, in that order. Handling a step records it, reports the view and, at permissions, may
 * begin provisioning without holding up the screen. The constructor runs the same path once by
 * hand, before any signal is connected.
 */
#include "app/Onboarding/OnboardingContainer.h"

#include "app/Coordinator/AppCoordinator.h"
#include "app/Onboarding/OnboardingChrome.h"
#include "app/Onboarding/OnboardingFlow.h"
#include "app/Onboarding/OnboardingScreens.h"
#include "app/Services/Onboarding/CoordinatorKeys.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Account/AuthCore.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Diagnostics/Analytics.h"
#include "core/Services/Diagnostics/Logger.h"
#include "ui/Announcer.h"
#include "ui/FirstFocus.h"
#include "ui/Ground.h"
#include "ui/ScreenTitle.h"

#include <QVBoxLayout>

namespace quillstead {

namespace {

using Step = OnboardingCoordinator::Step;

// Takes guarded pointers by value, because the coroutine is detached and can outlive both objects;
// a reference could dangle after the wait.
QCoro::Task<void> provisionEarly(QPointer<AppCoordinator> app, QPointer<OnboardingCoordinator> onboarding)
{
    if (!app)
        co_return;
    try {
        const InstanceClient::ProvisionResponse answer = co_await app->instance().provision();
        // Either object may have been destroyed during the wait, so both are checked again before
        // use.
        if (!app || !onboarding)
            co_return;
        // An answer that yields no capacity snapshot leaves the flow where it is.
        if (const auto snapshot = CapacitySnapshot::fromProvision(answer))
            OnboardingFlow::routeToWaitlist(*snapshot, *onboarding, *app);
    } catch (const std::exception &error) {
        // The provisioning step provisions again by itself.
        qCInfo(Log::app, "onboarding: early provision failed: %s", error.what());
    }
}

} // namespace

OnboardingContainer::OnboardingContainer(AppCoordinator &app, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
{
    setObjectName(QStringLiteral("onboardingContainer"));
    setGround(this, OnbColor::bg());
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_announcer = new Announcer(this); // parent: this

    AuthCore &auth = app.auth();
    m_onboarding = new OnboardingCoordinator([&auth] { return auth.isSignedIn(); }, this);
    // Applied before the signals are connected, so the jump inside it builds no screen of its own.
    // The two calls below then show and handle the step it landed on, once.
    applyEntry();
    showScreen();
    handleStepChange();

    connect(m_onboarding, &OnboardingCoordinator::stepChanged, this, [this] {
        showScreen();
        handleStepChange();
    });
    connect(m_onboarding, &OnboardingCoordinator::finishedChanged, this, &OnboardingContainer::finish);
    connect(&app, &AppCoordinator::onboardingEntryChanged, this, &OnboardingContainer::applyEntry);
    // Signing out goes back to sign-in from whatever step is current; signing in moves nothing
    // here.
    connect(&auth, &AuthCore::isSignedInChanged, this, [this](bool signedIn) {
        if (!signedIn)
            m_onboarding->jump(Step::signIn);
    });
}

OnboardingContainer::~OnboardingContainer() = default;

std::optional<Step> OnboardingContainer::expectedStep() const
{
    if (!m_app.auth().isSignedIn())
        return Step::signIn;
    switch (m_app.onboardingEntry()) {
    case OnboardingEntry::provisioning:
        return Step::provisioning;
    case OnboardingEntry::permissions:
        return Step::permissions;
    case OnboardingEntry::waitlist:
        return Step::waitlist;
    // Full has no step of its own: it falls through to the resume step, which may be empty.
    case OnboardingEntry::full:
        break;
    }
    return m_app.onboardingResumeStep();
}

void OnboardingContainer::applyEntry()
{
    const OnboardingEntry entry = m_app.onboardingEntry();
    // The mode flags and the capacity are set before the jump, since the handlers of stepChanged
    // read them. Setting this one on every entry also clears it when the entry is no longer
    // permissions.
    m_onboarding->setPermissionsOnly(entry == OnboardingEntry::permissions);
    if (entry == OnboardingEntry::waitlist && m_app.capacitySnapshot())
        m_onboarding->setCapacity(m_app.capacitySnapshot());
    std::optional<Step> resume;
    if (entry == OnboardingEntry::full) {
        resume = m_app.onboardingResumeStep();
        // A resumed flow gets back an earlier choice to skip the assistant; a missing value counts
        // as false.
        if (resume && m_app.defaults().boolean(CoordinatorKeys::skipAssistantSetup).value_or(false))
            m_onboarding->setVerbatimOnly(true);
        // With nothing to resume, the coordinator keeps the step it has.
        if (!resume)
            return;
    }
    if (const std::optional<Step> target = expectedStep())
        m_onboarding->jump(*target);
}

void OnboardingContainer::handleStepChange()
{
    // False only on the first call, the one from the constructor; every later step is taken as
    // settled.
    const bool settled = std::exchange(m_stepViewSettled, true);
    const Step step = m_onboarding->step();
    // The step is recorded even when its view is not reported below.
    m_app.recordOnboardingStep(step, m_onboarding->permissionsOnly());

    bool report = true;
    if (!settled) {
        // The window's first step may be a passing one: the entry is about to move it.
        const std::optional<Step> expected = expectedStep();
        // If permissions is expected but the coordinator still stands at sign-in, no view is sent.
        // With no expected step, the current one counts.
        report = !expected || *expected == step;
    }
    if (report) {
        // A step without a funnel counterpart sends nothing.
        if (const std::optional<FunnelOnboardingStep> funnel = m_onboarding->funnelStep()) {
            // A signed-out visitor is not tied to the account that was here before.
            if (*funnel == FunnelOnboardingStep::signIn && !m_app.auth().isSignedIn() && AccountScope::currentId())
                Analytics::shared().reset();
            Analytics::shared().capture(FunnelEvents::onboardingStepViewed(*funnel));
        }
    }
    startInstanceEarly();
}

void OnboardingContainer::startInstanceEarly()
{
    // Only a signed-in, full flow with the assistant gets an instance ahead of time. The
    // probesStarted test keeps a return to permissions from provisioning and probing again.
    if (m_onboarding->step() != Step::permissions || !m_app.auth().isSignedIn() || m_onboarding->permissionsOnly()
        || m_onboarding->verbatimOnly() || m_onboarding->probesStarted())
        return;
    // The flow is now setting up the assistant; a skip left in the defaults would make applyEntry
    // turn on verbatim-only at the next resume.
    m_app.defaults().remove(CoordinatorKeys::skipAssistantSetup);
    // Not awaited, so the probes below start without waiting for the answer.
    detach(provisionEarly(QPointer<AppCoordinator>(&m_app), QPointer<OnboardingCoordinator>(m_onboarding)),
           "OnboardingContainer.provisionEarly");
    OnboardingFlow::startInstanceReadinessProbes(*m_onboarding, m_app);
}

void OnboardingContainer::showScreen()
{
    const Step step = m_onboarding->step();
    // A change that ends on the same step keeps the screen, along with whatever was entered in it.
    if (m_screen && m_screenStep == step)
        return;
    // The old screen may be the sender of the move that got here: it goes once control returns.
    if (m_screen) {
        // Hidden and taken out of the layout at once, so the old screen does not share the space
        // with the new one until it is deleted.
        m_screen->hide();
        m_layout->removeWidget(m_screen);
        m_screen->deleteLater();
    }
    m_screenStep = step;
    // Read by scripts/smoke-xvfb, which walks the screens.
    qCInfo(Log::app, "onboarding: showing the %s step", qUtf8Printable(rawValue(step)));
    QWidget *screen = makeOnboardingScreen(OnboardingScreenContext{*m_onboarding, m_app}, step);
    m_screen = screen;
    m_layout->addWidget(screen, 1);
    // Every screen's title bar offers help: it raises the application's help sheet.
    QList<OnbWindow *> windows = screen->findChildren<OnbWindow *>();
    // findChildren returns descendants only, so a screen that is itself an OnbWindow has to be
    // added.
    if (auto *own = qobject_cast<OnbWindow *>(screen))
        windows.prepend(own);
    for (OnbWindow *window : windows)
        connect(window, &OnbWindow::helpRequested, this, [this] { m_app.setShowHelpSheet(true); });
    screen->show();
    FirstFocus::enter(*screen);
    // The first control alone reads like the button just pressed: the step is said by its heading.
    m_announcer->announce(ScreenTitle::of(*screen));
}

void OnboardingContainer::finish()
{
    // The signal tells of a change in either direction; only a flow that is now finished goes on.
    if (!m_onboarding->finished())
        return;
    Analytics::shared().capture(FunnelEvents::onboardingCompleted(m_onboarding->verbatimOnly()));
    m_app.completeOnboarding();
}

} // namespace quillstead
