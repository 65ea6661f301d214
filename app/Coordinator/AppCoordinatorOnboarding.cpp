// Finishing onboarding, resuming it, the capacity waitlist, the presence wake nudge, the
// accessibility gate and the integrations sheet request.

#include "app/Coordinator/AppCoordinator.h"
#include "app/Services/Account/UserSettingsStore.h"
#include "app/Services/Desktop/MainWindowOpener.h"
#include "core/Actions/Policy/EffectivePolicyStore.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Account/AuthCore.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Instance/ConnectionStore.h"
#include "core/Services/Instance/WakeNudgePolicy.h"

namespace quillstead {

namespace {

// Moves an account between sign-in, onboarding, the capacity waitlist and normal use, and holds
// the requests for the integrations and settings sheets. Progress is stored by account id, so
// resumeAfterSignIn can pass over onboarding for an account that finished it on this device.
// completeOnboarding goes idle at once and leaves the server's side to detached coroutines, which
// wait for m_settingsArrival before judging whether this is the account's first completion. The
// waitlist poll and the wake probe each run one at a time behind an in-flight flag, with a minimum
// interval between runs.
qint64 nowMs()
{
    return Clock::shared().now().toMSecsSinceEpoch();
}

} // namespace

void AppCoordinator::completeOnboarding()
{
    // A late finish (a save, a poll, an auto-advance) must not carry a signed-out window past sign-in.
    if (!m_auth.isSignedIn()) {
        qCInfo(Log::app, "completeOnboarding: refused while signed out");
        return;
    }
    // Read once and handed to the detached work, which compares it with the current account later
    // to notice a switch.
    const std::optional<QString> sub = AccountScope::currentId();
    qCInfo(Log::app, "completeOnboarding: onboarding finished");
    setDidCompleteOnboarding(true);
    m_onboardingProgress.markCompleted(sub);
    m_services.setup->acknowledgeLegalNotice(legalNoticeVersion, sub);
    m_defaults.set(CoordinatorKeys::dictationHotkeyShown, true);
    // Unset keys have opposite defaults: a missing skip flag reads as false, a missing consent
    // choice as true.
    if (!m_defaults.boolean(CoordinatorKeys::skipAssistantSetup).value_or(false)) {
        const bool consent = m_defaults.boolean(CoordinatorKeys::contextGatherConsent).value_or(true);
        detach(settleAssistantCompletion(QPointer<AppCoordinator>(this), sub, consent),
               "AppCoordinator.settleAssistantCompletion");
    }
    m_services.contacts->installResolver();
    // An account that signed in on the sign-in screen never went through routeSignedInSession, and
    // until the policy's first fetch ends every pending proposal card stays inert.
    detach(EffectivePolicyStore::shared().refreshIfStale(), "EffectivePolicyStore.refreshIfStale");
    enterIdle();
}

// Binds a hydrate to the account that is current now, with a fresh completion.
// settleAssistantCompletion starts another one when the stored arrival belongs to a different
// account.
void AppCoordinator::startSettingsHydrate()
{
    m_settingsArrival = SettingsArrival{AccountScope::currentId(), {}};
    detach(runSettingsHydrate(QPointer<AppCoordinator>(this), m_settingsArrival->ended), "UserSettingsStore.hydrate");
}

QCoro::Task<void> AppCoordinator::runSettingsHydrate(QPointer<AppCoordinator> self, Completion<bool> ended)
{
    co_await self->m_settings.hydrate();
    // Completes its own copy and not the one in m_settingsArrival, which may have been replaced
    // meanwhile; the waiters of this hydrate are released whatever became of the coordinator.
    ended.complete(true);
}

QCoro::Task<void> AppCoordinator::settleAssistantCompletion(QPointer<AppCoordinator> self, std::optional<QString> sub,
                                                            bool consent)
{
    // The completion stamp is the server's word only once this account's settings have arrived:
    // read before, an account that finished onboarding elsewhere (or here) would count as new.
    if (!self->m_settingsArrival || self->m_settingsArrival->account != sub)
        self->startSettingsHydrate();
    // Copied before the wait, because a later startSettingsHydrate replaces m_settingsArrival.
    const Completion<bool> ended = self->m_settingsArrival->ended;
    if (!ended.isCompleted()) {
        qCInfo(Log::app, "completeOnboarding: waiting for the account's settings before the first-completion check");
        co_await ended.wait();
        // Sign-out or an account switch during the wait ends the work here; going on would stamp
        // the completion and post the consent for the wrong account.
        if (!self || !self->m_auth.isSignedIn() || AccountScope::currentId() != sub)
            co_return;
    }
    // Worked out before markAccountOnboardingComplete is called and kept, since the branches below
    // need the answer from before the stamp.
    const bool firstCompletion = !self->m_settings.accountOnboardingCompletedAt();
    if (firstCompletion)
        detach(self->m_settings.markAccountOnboardingComplete(), "UserSettingsStore.markAccountOnboardingComplete");
    if (firstCompletion && consent)
        self->setGettingToKnowYou(GettingToKnowYouLaunch{QUuid::createUuid(), GatherTrigger::signup});
    // The consent is posted in every case. A first completion with consent has opened
    // getting-to-know-you above; one without consent passes true as the last argument, to start
    // the other gather; a repeat completion does neither.
    detach(postCompletionConsent(self, consent, firstCompletion && !consent), "AppCoordinator.postCompletionConsent");
}

// Stores the consent on the server and only then acts on it, so the gather without consent never
// starts ahead of the recorded choice.
QCoro::Task<void> AppCoordinator::postCompletionConsent(QPointer<AppCoordinator> self, bool consent,
                                                        bool firstWithoutConsent)
{
    const bool stored = co_await postConsent(self, consent);
    if (!self)
        co_return;
    if (!stored) {
        // The next signed-in routing posts it again.
        self->m_defaults.set(CoordinatorKeys::contextGatherPendingConsent, consent);
        co_return;
    }
    // Clears a value left by an earlier failed post, which would otherwise be sent again later.
    self->m_defaults.remove(CoordinatorKeys::contextGatherPendingConsent);
    if (firstWithoutConsent)
        self->m_services.memory->startSignupGatherWithoutConsent();
}

void AppCoordinator::recordOnboardingStep(OnboardingCoordinator::Step step, bool permissionsOnly)
{
    // A permissions-only pass revisits steps of a finished onboarding, so recording it would
    // overwrite the place to resume from.
    if (!m_auth.isSignedIn() || permissionsOnly)
        return;
    const QString name = rawValue(step);
    // Steps that cannot be resumed are skipped, which leaves the last resumable one as the stored
    // step.
    if (!OnboardingCoordinator::resumableStep(name))
        return;
    m_onboardingProgress.recordStep(name, AccountScope::currentId());
}

std::optional<OnboardingCoordinator::Step> AppCoordinator::onboardingResumeStep() const
{
    if (!m_auth.isSignedIn())
        return std::nullopt;
    // The stored name goes through the same filter as when it was written, so a name that is not a
    // resumable step gives no resume point.
    return OnboardingCoordinator::resumableStep(m_onboardingProgress.lastStep(AccountScope::currentId()));
}

bool AppCoordinator::resumeAfterSignIn()
{
    if (!m_auth.isSignedIn())
        return false;
    const std::optional<QString> sub = AccountScope::currentId();
    // The latches are restored even if the account turns out not to have finished. Returning true
    // means this method has already routed the session; on false the routing is left to the
    // caller.
    m_onboardingProgress.restoreLatches(CoordinatorKeys::accountLatchKeys, sub);
    if (!m_onboardingProgress.isCompleted(sub))
        return false;
    qCInfo(Log::app, "sign-in: account already onboarded on this device → launch route");
    setDidCompleteOnboarding(true);
    setOnboardingEntry(OnboardingEntry::full);
    routeSignedInSession();
    return true;
}

// The flag in the defaults is what checkWaitlistAdmission tests. Any snapshot sets it, an admitted
// one included; the absence of a snapshot removes it and so ends the polling.
void AppCoordinator::noteCapacity(const std::optional<CapacitySnapshot> &snapshot)
{
    m_capacitySnapshot = snapshot;
    if (snapshot)
        m_defaults.set(CoordinatorKeys::waitlistedForBox, true);
    else
        m_defaults.remove(CoordinatorKeys::waitlistedForBox);
}

void AppCoordinator::checkWaitlistAdmission(bool force)
{
    if (!m_auth.isSignedIn() || !m_phase.is(CoordinatorPhase::Case::idle)
        || !m_defaults.boolean(CoordinatorKeys::waitlistedForBox).value_or(false) || m_waitlistCheckInFlight)
        return;
    const QDateTime now = Clock::shared().now();
    // force lifts only the interval. Sign-in, the idle phase, the waitlist flag and the in-flight
    // check above apply to a forced check as well.
    if (!force && m_lastWaitlistCheckAt && m_lastWaitlistCheckAt->secsTo(now) < waitlistCheckIntervalSeconds)
        return;
    // Stamped before the poll begins, so a failed poll uses up the interval too.
    m_lastWaitlistCheckAt = now;
    m_waitlistCheckInFlight = true;
    detach(runWaitlistPoll(QPointer<AppCoordinator>(this)), "AppCoordinator.waitlistPoll");
}

QCoro::Task<void> AppCoordinator::runWaitlistPoll(QPointer<AppCoordinator> self)
{
    std::optional<InstanceState> state;
    try {
        state = co_await self->currentState(false);
    } catch (const std::exception &error) {
        if (self) {
            qCInfo(Log::app, "capacity waitlist: poll failed — %s", error.what());
            // The flag must be cleared on the failure path as well, or no further waitlist check
            // could start.
            self->m_waitlistCheckInFlight = false;
        }
        co_return;
    }
    if (!self)
        co_return;
    const std::optional<CapacitySnapshot> snapshot = CapacitySnapshot::fromState(*state);
    self->noteCapacity(snapshot);
    // The phase is tested again because the poll takes time: a user who has started a voice turn
    // meanwhile is not pulled into onboarding.
    if (snapshot && snapshot->standing == CapacitySnapshot::Standing::admitted
        && self->m_phase.is(CoordinatorPhase::Case::idle)) {
        qCInfo(Log::app, "capacity waitlist: seat admitted → re-entering onboarding at the waitlist step");
        self->enterOnboarding(OnboardingEntry::waitlist);
    }
    self->m_waitlistCheckInFlight = false;
}

// A quick first test on two flags, without clock, sign-in or policy. False means a nudge is
// pointless now; true promises nothing, as nudgeInstanceWake applies its own conditions.
bool AppCoordinator::wakeNudgeMightProbe() const
{
    if (m_wakeNudgeProbeInFlight)
        return false;
    return !m_wakeNudgeQuiet;
}

void AppCoordinator::nudgeInstanceWake()
{
    if (!m_auth.isSignedIn() || m_phase.is(CoordinatorPhase::Case::launching)
        || m_defaults.boolean(CoordinatorKeys::skipAssistantSetup).value_or(false) || m_wakeNudgeProbeInFlight)
        return;
    const qint64 now = nowMs();
    const std::optional<QDateTime> confirmedAt = m_connections.lastStatusConfirmedAt();
    const std::optional<qint64> confirmedAtMs
        = confirmedAt ? std::optional<qint64>(confirmedAt->toMSecsSinceEpoch()) : std::nullopt;
    // The policy weighs the last known status, when it was confirmed and when the last probe ran.
    // A missing confirmation is passed as empty, not as time zero.
    if (!WakeNudgePolicy::shouldProbe(m_connections.lastKnownInstanceStatus(), confirmedAtMs, m_lastWakeNudgeProbeAtMs,
                                      now))
        return;
    m_lastWakeNudgeProbeAtMs = now;
    // The quiet period is a flag lowered by a timer, so wakeNudgeMightProbe can answer without
    // computing times. The test keeps a second timer from starting while one is running.
    if (!m_wakeNudgeQuiet) {
        m_wakeNudgeQuiet = true;
        detach(endWakeNudgeQuiet(QPointer<AppCoordinator>(this), m_lifetime.token()), "AppCoordinator.wakeNudgeQuiet");
    }
    m_wakeNudgeProbeInFlight = true;
    qCInfo(Log::app, "presence nudge: probing the instance");
    detach(runWakeProbe(QPointer<AppCoordinator>(this)), "AppCoordinator.wakeProbe");
}

QCoro::Task<void> AppCoordinator::endWakeNudgeQuiet(QPointer<AppCoordinator> self, CancellationToken token)
{
    const bool elapsed
        = co_await Clock::shared().sleep(std::chrono::milliseconds(WakeNudgePolicy::minProbeIntervalMs), token);
    // A sleep cut short by the lifetime token leaves the flag alone; only a full interval ends the
    // quiet.
    if (elapsed && self)
        self->m_wakeNudgeQuiet = false;
}

QCoro::Task<void> AppCoordinator::runWakeProbe(QPointer<AppCoordinator> self)
{
    try {
        const InstanceState state = co_await self->currentState(true);
        if (self) {
            // A waking instance counts as reachable, but in either state a host is required, so a
            // missing one never overwrites the stored connection host.
            const bool reachable = (state.status == InstanceClient::InstanceStatus::running
                                    || state.status == InstanceClient::InstanceStatus::waking)
                && state.connectionHost;
            if (reachable)
                self->m_connections.setConnectionHost(state.connectionHost);
            else
                qCInfo(Log::app, "presence nudge: instance status %s", qPrintable(state.statusRaw));
        }
    } catch (const std::exception &) {
        // Ignored: the throttle already moved, so the next nudge waits its minute.
    }
    // Runs after success and failure alike, so one failed probe does not block the later ones.
    if (self)
        self->m_wakeNudgeProbeInFlight = false;
}

void AppCoordinator::enterAccessibilityPermissionGate()
{
    // The gate is entered only by a signed-in account that has finished onboarding and is not in
    // it now. The main window opens in every case.
    if (m_didCompleteOnboarding && !m_onboardingActive && m_auth.isSignedIn()) {
        qCInfo(Log::app, "accessibility missing mid-session → permissions gate");
        enterOnboarding(OnboardingEntry::permissions);
    }
    MainWindowOpener::openMain();
}

void AppCoordinator::openIntegrations(const std::optional<QString> &provider, bool autoConnect)
{
    std::optional<QString> cleaned;
    if (provider) {
        const QString text = provider->trimmed().toLower();
        if (!text.isEmpty())
            cleaned = text;
    }
    // " Calendar " becomes "calendar", and a blank name becomes no provider, which also switches
    // autoConnect off. The new id makes a repeated request for the same provider a distinct one.
    m_integrationsSheetRequest = IntegrationsSheetRequest{QUuid::createUuid(), cleaned, autoConnect && cleaned};
    Q_EMIT integrationsSheetRequestChanged();
}

void AppCoordinator::clearIntegrationsSheetRequest()
{
    // Clearing twice is harmless: the signal goes out only when a request was really removed.
    if (!m_integrationsSheetRequest)
        return;
    m_integrationsSheetRequest.reset();
    Q_EMIT integrationsSheetRequestChanged();
}

void AppCoordinator::setSettingsSheetRequest(const SettingsSheetRequest &request)
{
    // An equal request is dropped without a signal, unlike openIntegrations, where each call
    // announces a new one.
    if (m_settingsSheetRequest == request)
        return;
    m_settingsSheetRequest = request;
    Q_EMIT settingsSheetRequestChanged();
}

} // namespace quillstead
