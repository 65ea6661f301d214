// Start-up, routing of a signed-in session, the idle phase, account changes and sign-out.

#include "app/Chat/AttachmentStaging.h"
#include "app/Coordinator/AppCoordinator.h"
#include "app/Coordinator/ChatMirrorAccess.h"
#include "app/Coordinator/PresenceMonitor.h"
#include "app/Services/Account/PermissionsService.h"
#include "app/Services/Account/UserSettingsStore.h"
#include "app/Services/Messaging/SlackMirrorService.h"
#include "app/Services/Updates/AppMover.h"
#include "app/Services/Updates/UpdateService.h"
#include "app/Services/VoiceLog/VoiceLogStore.h"
#include "core/Actions/Policy/EffectivePolicyStore.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Account/AuthCore.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Instance/ConnectionStore.h"
#include "platform/Desktop/UserIdleSource.h"

#include <QGuiApplication>
#include <QThread>

#include <stdexcept>

namespace quillstead {

namespace {

using Status = InstanceClient::InstanceStatus;

// Waits before each of the three posts of a consent.
constexpr int consentAttempts = 3;
// The index is the number of posts already made, so attempt must lie between 0 and consentAttempts
// - 1. The first post goes out at once, the second after 500 ms and the third after another 2000
// ms.
std::chrono::milliseconds consentRetryWait(int attempt)
{
    constexpr qint64 waitsMs[consentAttempts] = {0, 500, 2000};
    return std::chrono::milliseconds(waitsMs[attempt]);
}

// Out of the coroutine: GCC 12 cannot take a string literal's array inside one.
QString consentSettingKey()
{
    return QStringLiteral("context_gather_enabled");
}

// A waking instance counts as long as it already has a host, because the idle route needs an
// address to store. A running instance without a host does not count, and runLaunchRoute then goes
// on to the provisioning step.
bool isReachable(const InstanceClient::InstanceState &state)
{
    return (state.status == Status::running || state.status == Status::waking) && state.connectionHost;
}

} // namespace

// Works in up to two passes: a call made before the stored tokens are in only arms a connection
// that calls start() again, and the pass that finds them restored does the work. Once m_started is
// set, further calls return at the first test.
void AppCoordinator::start()
{
    if (m_started) {
        qCInfo(Log::app, "start: ignored — the coordinator already started in this process");
        return;
    }
    if (!m_auth.isRestored()) {
        // The stored tokens are still being read: the launch screen stays until they are in.
        qCInfo(Log::app, "start: waiting for the stored sign-in");
        // Repeated early calls share one connection; without this test each would add its own call
        // of start().
        if (!m_waitingForRestore)
            m_waitingForRestore = connect(&m_auth, &AuthCore::restored, this, [this] {
                disconnect(m_waitingForRestore);
                start();
            });
        return;
    }
    // Set before the move check, so that a launch which hands over to the moved copy also counts
    // as started and cannot start anything here later.
    m_started = true;
    qCInfo(Log::app, "start: launching (signed in: %s)", m_auth.isSignedIn() ? "yes" : "no");
    if (AppMover::moveToApplicationsIfNeeded()) {
        qCInfo(Log::app, "start: relaunching from the applications folder — nothing else starts");
        return;
    }
    // The speech engines load when voice is first wanted (warmVoiceEngines), not here: most runs
    // would hold the models for nothing.
    const QPointer<AppCoordinator> self(this);
    // The update service may ask after the coordinator has gone; the weak pointer then makes the
    // answer busyActivity() and not a read of a dead object.
    if (m_updates) {
        m_updates->setActivityProvider(
            [self] { return self ? self->autoUpdateActivity() : UpdateService::busyActivity(); });
    }
    // The resolver's warm-up opens the contact memory's database and imports the address book: an
    // account needs it from its first turn, a signed-out start only once someone signs in.
    if (m_auth.isSignedIn()) {
        m_services.contacts->installResolver();
    } else {
        m_resolverAtSignIn = connect(&m_auth, &AuthCore::isSignedInChanged, this, [this](bool signedIn) {
            if (!signedIn)
                return;
            // Works once: later sign-outs and sign-ins in the same process do not install the
            // resolver again.
            disconnect(m_resolverAtSignIn);
            m_services.contacts->installResolver();
        });
    }
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        m_activationObserver
            = connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
                  if (state == Qt::ApplicationActive)
                      applicationDidBecomeActive();
              });
    }
    m_presenceEventMonitor = new PresenceMonitor(*this, this);
    observeAccountScope();
    m_onboardingProgress.migrateLegacy(AccountScope::currentId(), m_auth.isSignedIn());

    if (m_auth.isSignedIn()) {
        // Must come before routeSignedInSession(), which picks its route from this flag.
        setDidCompleteOnboarding(m_onboardingProgress.isCompleted(AccountScope::currentId()));
        routeSignedInSession();
        return;
    }
    // A signed-out start can still have an account bound. Its latches are saved before the
    // completed flag is set to false below; with no bound id there is nobody to save them for.
    if (const auto bound = AccountScope::currentId())
        m_onboardingProgress.snapshotLatches(CoordinatorKeys::accountLatchKeys, bound);
    qCInfo(Log::app, "start: signed out → onboarding (sign-in)");
    setDidCompleteOnboarding(false);
    setOnboardingActive(true);
    setPhase(CoordinatorPhase::onboarding());
}

void AppCoordinator::applicationDidBecomeActive()
{
    detach(runActivation(QPointer<AppCoordinator>(this)), "AppCoordinator.activation");
}

// The wake nudge and the waitlist check run whether or not someone is signed in; the rest needs an
// account. The approvals are rechecked only after the policy refresh has finished, and self is
// tested again because the coordinator can go during that wait.
QCoro::Task<void> AppCoordinator::runActivation(QPointer<AppCoordinator> self)
{
    if (!self)
        co_return;
    self->nudgeInstanceWake();
    self->checkWaitlistAdmission(false);
    if (!self->m_auth.isSignedIn())
        co_return;
    co_await EffectivePolicyStore::shared().refreshIfStale();
    if (self)
        self->m_services.proposals->recheckPendingPurchaseApprovals();
}

// The background work starts before the route is chosen and whichever route follows. The detached
// tasks are not waited for, so a slow answer to one of them does not hold up the phase change.
void AppCoordinator::routeSignedInSession()
{
    qCInfo(Log::app, "routeSignedInSession: starting the account's background work");
    const QPointer<AppCoordinator> self(this);
    startSettingsHydrate();
    detach(flushPendingConsent(self), "AppCoordinator.flushPendingConsent");
    m_services.memory->refreshDigest(true);
    detach(EffectivePolicyStore::shared().refresh(), "EffectivePolicyStore.refresh");
    detach(refreshAccountStatus(self), "AppCoordinator.refreshAccountStatus");
    m_services.contacts->syncContacts();
    m_services.catchup->startSchedule();
    m_services.calendar->sync();
    for (const QString &provider : {QStringLiteral("slack"), QStringLiteral("google"), QStringLiteral("microsoft")})
        m_services.contacts->kickDirectorySync(provider);

    // A grant given since the last reading (while signed out, say) must not send the account back
    // to the permissions step.
    permissions().refresh();
    // Both conditions are needed to get past onboarding. An account that completed it but lacks a
    // permission returns to the permissions step alone; one that never completed it gets the full
    // flow, even with every permission granted.
    if (m_didCompleteOnboarding && permissions().allGranted()) {
        // A setting that was never stored reads as false, so the instance is probed unless true
        // was stored.
        if (m_defaults.boolean(CoordinatorKeys::skipAssistantSetup).value_or(false)) {
            qCInfo(Log::app, "routeSignedInSession: dictation only → idle, no instance probe");
            enterIdle();
            checkWaitlistAdmission(true);
            return;
        }
        qCInfo(Log::app, "routeSignedInSession: onboarded with every permission → probing the instance");
        detach(runLaunchRoute(self), "AppCoordinator.launchRoute");
        return;
    }
    const OnboardingEntry entry = m_didCompleteOnboarding ? OnboardingEntry::permissions : OnboardingEntry::full;
    qCInfo(Log::app, "routeSignedInSession: → onboarding at %s",
           m_didCompleteOnboarding ? "permissions (a permission is missing)" : "the full flow");
    enterOnboarding(entry);
}

QCoro::Task<void> AppCoordinator::runLaunchRoute(QPointer<AppCoordinator> self)
{
    std::optional<InstanceState> state;
    try {
        state = co_await self->probeInstanceForLaunch();
    } catch (const std::exception &error) {
        // launchProbe() throws when the coordinator has gone, so that case lands here too and has
        // to be told apart before self is used.
        if (!self)
            co_return;
        qCWarning(Log::app, "instance.current() failed at start — staying idle, hotkey wired: %s", error.what());
        // A failed probe does not show that the instance is absent, so the user is not sent back
        // to a set-up step; enterIdle() still wires the hotkey.
        self->enterIdle();
        co_return;
    }
    if (!self)
        co_return;
    // Tested before reachability: a state that yields a capacity snapshot goes to the waitlist
    // step even if it would also pass isReachable().
    if (const auto snapshot = CapacitySnapshot::fromState(*state)) {
        self->noteCapacity(snapshot);
        qCInfo(Log::app, "instance status %s → waitlist step", qPrintable(state->statusRaw));
        self->enterOnboarding(OnboardingEntry::waitlist);
    } else if (isReachable(*state)) {
        // Stored before enterIdle(), so the address is in place when the hotkey, the wearable and
        // the mirror start.
        self->m_connections.setConnectionHost(state->connectionHost);
        qCInfo(Log::app, "launch route: instance %s → idle", qPrintable(state->statusRaw));
        self->enterIdle();
    } else {
        qCInfo(Log::app, "launch route: instance status %s → provisioning step", qPrintable(state->statusRaw));
        self->enterOnboarding(OnboardingEntry::provisioning);
    }
}

QCoro::Task<void> AppCoordinator::refreshAccountStatus(QPointer<AppCoordinator> self)
{
    // Read before the request goes out, to be compared with the account bound when the answer
    // arrives. If A asks, signs out and B signs in meanwhile, the ids differ and A's membership is
    // dropped.
    const std::optional<QString> account = AccountScope::currentId();
    OrgMembership status;
    try {
        status = co_await self->m_teamClient.membership();
    } catch (const std::exception &error) {
        // The record stays unknown: the invite sheet opens as the friend referral.
        qCWarning(Log::app, "account status failed: %s", error.what());
        co_return;
    }
    // An answer for an account that has gone since governs nothing.
    if (!self || !self->m_auth.isSignedIn() || AccountScope::currentId() != account)
        co_return;
    self->m_accountStatus = std::move(status);
}

QCoro::Task<AppCoordinator::InstanceState> AppCoordinator::currentState(bool wake)
{
    // When m_instanceState is set it answers in place of the instance client, and it gets no
    // cancellation token.
    if (m_instanceState)
        return m_instanceState(wake);
    return m_instance.current(wake, m_lifetime.token());
}

// Hands over to a coroutine that holds a weak pointer, since the coordinator can be destroyed
// while the probe sleeps and a coroutine working on this would then read freed memory.
QCoro::Task<AppCoordinator::InstanceState> AppCoordinator::probeInstanceForLaunch()
{
    return launchProbe(QPointer<AppCoordinator>(this));
}

// Makes one request, then up to launchProbeExtraAttempts more while the answer is asleep, with
// launchProbeWait before each. A state still asleep after the last one is returned as it is;
// runLaunchRoute sends it to provisioning unless it yields a capacity snapshot.
QCoro::Task<AppCoordinator::InstanceState> AppCoordinator::launchProbe(QPointer<AppCoordinator> self)
{
    InstanceState state = co_await self->currentState(true);
    for (int attempt = 0; attempt < launchProbeExtraAttempts && state.status == Status::asleep; ++attempt) {
        if (!self)
            break;
        // An interrupted wait is ignored: the next request is made all the same.
        co_await Clock::shared().sleep(launchProbeWait, self->m_lifetime.token());
        if (!self)
            break;
        state = co_await self->currentState(true);
    }
    // The breaks above end up here as well. A state is returned only while there is a coordinator
    // left to route it.
    if (!self)
        throw std::runtime_error("the coordinator went away during the launch probe");
    co_return state;
}

// May run more than once in a process: wireHotkey() and wireOmi() act on their first call only.
void AppCoordinator::enterIdle()
{
    setOnboardingActive(false);
    // Left armed, the flag would let the assistant key start practice turns as soon as onboarding
    // became active again.
    m_practiceArmed = false;
    setPracticeTranscript(std::nullopt);
    setPhase(CoordinatorPhase::idle());
    qCInfo(Log::app, "enterIdle: idle");
    wireHotkey();
    wireOmi();
    SlackMirrorService::shared().start(ChatMirrorAccess::of(*m_chat));
}

void AppCoordinator::observeAccountScope()
{
    if (m_accountScopeObserver)
        return;
    const QPointer<AppCoordinator> self(this);
    // The notifier emits on the thread that bound or cleared the account: read the id there, at once.
    m_accountScopeObserver = connect(
        &AccountScope::notifier(), &AccountScopeNotifier::changed, this,
        [self, owner = this] {
            const std::optional<QString> newId = AccountScope::currentId();
            // On the coordinator's own thread the change is handled before the notifier's call
            // returns. From another thread it is queued with the id already read, so the handler
            // gets the id of that change even if the scope has moved on by the time it runs.
            if (QThread::currentThread() == owner->thread()) {
                if (self)
                    self->onAccountScopeChanged(newId);
                return;
            }
            QMetaObject::invokeMethod(
                owner,
                [self, newId] {
                    if (self)
                        self->onAccountScopeChanged(newId);
                },
                Qt::QueuedConnection);
        },
        Qt::DirectConnection);
}

// An empty newId means that no account is bound. Going from A to none saves A's latches and drops
// the pending launch, A to A does neither, and A to B drops the launch without saving latches
// here.
void AppCoordinator::onAccountScopeChanged(const std::optional<QString> &newId)
{
    if (!newId && m_lastBoundAccountId) {
        qCInfo(Log::app, "account scope: cleared — saving the departing account's latches");
        m_onboardingProgress.snapshotLatches(CoordinatorKeys::accountLatchKeys, m_lastBoundAccountId);
    }
    // A launch set for one account must never start a run for the next one.
    if (newId != m_lastBoundAccountId)
        setGettingToKnowYou(std::nullopt);
    // Updated last, because both tests above compare with the previous account, whose id the scope
    // itself no longer holds.
    m_lastBoundAccountId = newId;
}

void AppCoordinator::handleSignedOut()
{
    qCInfo(Log::app, "handleSignedOut — resetting to onboarding");
    // Taken before anything below is cleared, as a later snapshot could only record the cleared
    // values. If the scope is already empty, onAccountScopeChanged() does the saving from the id
    // it remembered.
    if (const auto bound = AccountScope::currentId())
        m_onboardingProgress.snapshotLatches(CoordinatorKeys::accountLatchKeys, bound);
    setDidCompleteOnboarding(false);
    setGettingToKnowYou(std::nullopt);
    m_services.memory->resetDigest();
    EffectivePolicyStore::shared().reset();
    for (const QString &key : {CoordinatorKeys::tourSeen, CoordinatorKeys::dictationHotkeyShown,
                               CoordinatorKeys::skipAssistantSetup, CoordinatorKeys::waitlistedForBox})
        m_defaults.remove(key);
    // These readings belong to the departing account. Kept, they would stand for the next one
    // until its own answers came, and refreshAccountStatus() leaves the record untouched when its
    // request fails.
    m_capacitySnapshot.reset();
    m_accountStatus.reset();
    m_settingsArrival.reset();
    m_lastWaitlistCheckAt.reset();
    m_services.setup->resetSetupTasks();
    setOnboardingEntry(OnboardingEntry::full);
    m_defaults.remove(CoordinatorKeys::emailFooterEnabled);
    m_defaults.remove(CoordinatorKeys::emailFormatting);
    m_connections.clear();
    m_services.setup->resetExternalTasks();
    SlackMirrorService::shared().stopPolling();
    // What was said must not outlive the account that said it.
    VoiceLogStore::shared().clearForSignOut();
    hideHud();
    setOnboardingActive(true);
    // Comes last, so that whatever reacts to the phase finds the account's state already reset.
    setPhase(CoordinatorPhase::onboarding());
}

AutoUpdateActivity AppCoordinator::autoUpdateActivity() const
{
    AutoUpdateActivity activity;
    // Tested by exclusion: recording, sending, dictating and approving are busy, and a phase added
    // later would be busy too until it is listed here.
    activity.voiceOrApprovalBusy
        = !(m_phase.is(CoordinatorPhase::Case::launching) || m_phase.is(CoordinatorPhase::Case::onboarding)
            || m_phase.is(CoordinatorPhase::Case::idle));
    activity.agentTurnsInFlight = m_chat->inFlightTurnCount();
    // Sends and uploads are added up: two sends with three pending uploads give 5.
    activity.operationsInFlight = m_chat->catchupSendsInFlight() + m_chat->staging()->pendingUploadCount();
    activity.appIsFrontmost = m_isApplicationActive();
    // An unknown idle time is reported as 0, as if the user had just typed, so a missing reading
    // cannot make the user look away.
    activity.secondsSinceUserInput = m_idle->secondsSinceUserInput().value_or(0);
    return activity;
}

QCoro::Task<void> AppCoordinator::flushPendingConsent(QPointer<AppCoordinator> self)
{
    if (!self)
        co_return;
    const std::optional<bool> pending = self->m_defaults.boolean(CoordinatorKeys::contextGatherPendingConsent);
    // Tests whether a value is stored, not the value: a stored false is an answer too and has to
    // be posted.
    if (!pending)
        co_return;
    qCInfo(Log::app, "routeSignedInSession: posting the pending context-gather consent");
    const bool stored = co_await postConsent(self, *pending);
    if (!self)
        co_return;
    // The key goes only after an accepted post. After a failure the answer stays stored, and the
    // next routeSignedInSession() tries again; if the coordinator goes during the post, the key is
    // left as it was.
    if (stored)
        self->m_defaults.remove(CoordinatorKeys::contextGatherPendingConsent);
    else
        self->m_defaults.set(CoordinatorKeys::contextGatherPendingConsent, *pending);
}

// Ends with true at the first 2xx answer and with false after three posts without one. Answers of
// 503, none and 200 take all three posts and return true.
QCoro::Task<bool> AppCoordinator::postConsent(QPointer<AppCoordinator> self, bool consent)
{
    for (int attempt = 0; attempt < consentAttempts; ++attempt) {
        const std::chrono::milliseconds wait = consentRetryWait(attempt);
        if (!self)
            co_return false;
        if (wait.count() > 0) {
            co_await Clock::shared().sleep(wait, self->m_lifetime.token());
            if (!self)
                co_return false;
        }
        // Built anew for each attempt, because the object is moved into putStatus().
        QJsonObject update;
        update.insert(consentSettingKey(), consent);
        const std::optional<int> status = co_await self->m_settings.putStatus(std::move(update));
        if (status && *status >= 200 && *status <= 299)
            co_return true;
        // A logged -1 stands for a post that brought back no HTTP status.
        qCInfo(Log::app, "context-gather consent: post answered %d", status.value_or(-1));
    }
    co_return false;
}

} // namespace quillstead
