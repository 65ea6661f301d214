#include "app/Coordinator/AppCoordinator.h"
#include "app/Actions/ActionInterceptor.h"
#include "app/Actions/ApplicationPlugins.h"
#include "app/Chat/ChatProposals.h"
#include "app/Coordinator/ChatProposalActions.h"

#include "app/Coordinator/PresenceMonitor.h"
#include "app/Services/Account/PermissionsService.h"
#include "app/Services/Account/UserSettingsStore.h"
#include "app/Services/Messaging/NotificationService.h"
#include "app/Services/Updates/AppMover.h"
#include "core/Chat/Transport/ChatSystemPrompts.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Account/AuthCore.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Instance/ConnectionStore.h"
#include "core/Services/Keychain/KeychainStore.h"
#include "platform/Desktop/UserIdleSource.h"
#include "platform/Permissions/PermissionProbes.h"

#include <QGuiApplication>

namespace quillstead {

const QString AppCoordinator::legalNoticeVersion = QStringLiteral("2026-10-30");

QString CoordinatorPhase::name() const
{
    static const char *const names[]
        = {"launching", "onboarding", "idle", "recording", "sending", "dictating", "approving"};
    const QString base = QString::fromLatin1(names[int(value)]);
    if (value == Case::approving)
        return base + QStringLiteral("(messageId: ") + messageId + QLatin1Char(')');
    return base;
}

AppCoordinator::AppCoordinator(AuthCore &auth, Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_auth(auth)
    , m_defaults(dependencies.defaults ? *dependencies.defaults : Defaults::shared())
    , m_connections(dependencies.connections ? *dependencies.connections : ConnectionStore::shared())
    , m_settings(dependencies.settings ? *dependencies.settings : UserSettingsStore::shared())
    , m_updates(dependencies.updates)
    , m_idle(dependencies.idle ? std::move(dependencies.idle)
                               : std::shared_ptr<UserIdleSource>(UserIdleSource::create()))
    , m_isApplicationActive(dependencies.isApplicationActive
                                ? std::move(dependencies.isApplicationActive)
                                : [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; })
    , m_services(std::move(dependencies.services.withNullsForMissing()))
    , m_onboardingProgress(m_defaults)
    , m_instanceState(std::move(dependencies.instanceState))
{
    m_assistantKeyLabel = m_services.voice->assistantKeyLabel();
    m_dictationKeyLabel = m_services.voice->dictationKeyLabel();
    // The old account-less flag still counts until start-up migrates it.
    m_didCompleteOnboarding = m_onboardingProgress.isCompleted(AccountScope::currentId())
        || m_defaults.boolean(CoordinatorKeys::legacyDidCompleteOnboarding).value_or(false);

    if (!dependencies.probes) {
        m_ownedProbes = std::make_unique<LinuxPermissionProbes>();
        dependencies.probes = m_ownedProbes.get();
    }
    m_probes = dependencies.probes;
    m_lastBoundAccountId = AccountScope::currentId();
    m_lastSignedIn = m_auth.isSignedIn();
    // Created last, after every service it may reach.
    if (!dependencies.chat.interception)
        dependencies.chat.interception = std::make_shared<ActionInterceptor>();
    if (!dependencies.chat.plugins)
        dependencies.chat.plugins = ApplicationPlugins::make;
    m_chat = std::make_unique<ChatViewModel>(std::move(dependencies.chat));
    if (!m_services.proposals)
        m_services.proposals = std::make_shared<ChatProposalActions>(*m_chat);

    // Instance hosts and statuses are cached per sign-in client.
    m_connections.setScopeClientId(m_auth.clientId());
    installActionTagPrompt();

    const QPointer<AppCoordinator> self(this);
    // A dictation-only account has no assistant: the panes that need one stay where they are.
    m_chat->assistantGate = [self] {
        const bool blocked = self && self->m_defaults.boolean(CoordinatorKeys::skipAssistantSetup).value_or(false);
        if (blocked)
            qCInfo(Log::app, "assistantGate: the account uses dictation only; the assistant is unavailable");
        return blocked;
    };
    m_chat->proposals().onProposalEditBegan = [self] {
        if (self)
            self->hideHud();
    };
    m_chat->proposals().onPolicyNotice = [self](QString text) {
        if (self)
            self->m_services.hud->showCancelled(text);
    };
    m_chat->onWakeStatusChange = [self](bool waking) {
        if (self)
            self->m_services.hud->setProcessingWaking(waking);
    };

    HudService &hud = *m_services.hud;
    hud.onCancel = [self] {
        if (self)
            self->cancelActiveTurn();
    };
    hud.onDiscardProposal = [self] {
        if (self)
            self->approvalReject();
    };
    hud.onOpenAccessibilitySettings = [self] {
        if (!self)
            return;
        self->hideHud();
        self->enterAccessibilityPermissionGate();
    };
    hud.onRelaunchForAccessibility = [self] {
        if (self)
            AppRelauncher::relaunchSelf();
    };

    connect(
        &m_auth, &AuthCore::isSignedInChanged, this,
        [this](bool signedIn) {
            if (std::exchange(m_lastSignedIn, signedIn) == signedIn)
                return;
            if (!signedIn && !m_phase.is(CoordinatorPhase::Case::launching))
                handleSignedOut();
        },
        Qt::QueuedConnection);
    connect(m_chat.get(), &ChatViewModel::messagesChanged, this, &AppCoordinator::dismissApprovalIfResolvedFromChat,
            Qt::QueuedConnection);
    m_services.voice->onAssistantKeyLabelChanged = [self](const QString &label) {
        if (self)
            self->setAssistantKeyLabel(label);
    };
    m_services.voice->onDictationKeyLabelChanged = [self](const QString &label) {
        if (self && self->m_dictationKeyLabel != label) {
            self->m_dictationKeyLabel = label;
            Q_EMIT self->dictationKeyLabelChanged();
        }
    };
    installVoiceCallbacks();
}

void AppCoordinator::installVoiceCallbacks()
{
    const QPointer<AppCoordinator> self(this);
    VoiceServices &voice = *m_services.voice;
    voice.onHotkeyPress = [self](HotkeyMode mode, bool altHeld) {
        if (self)
            self->handleHotkeyPress(mode, altHeld);
    };
    voice.onHotkeyRelease = [self](HotkeyMode mode) {
        if (self)
            self->handleHotkeyRelease(mode);
    };
    voice.onRecorderLevel = [self](float level) {
        if (self)
            self->m_services.hud->setLevel(level);
    };
    voice.onStartFailed = [self](CaptureFailureCause cause) {
        if (self)
            self->handleStartFailed(cause);
    };
    voice.onInputDevice = [self](const std::optional<QString> &name) {
        if (self)
            self->m_services.hud->updateMicName(name);
    };
    voice.onWearablePress = [self] {
        if (self)
            self->startVoiceCapture(TurnSource::omi, TurnKind::command, VoiceEntryPoint::omi);
    };
    voice.onWearableRelease = [self] {
        if (self)
            self->stopAndSend();
    };
    voice.onWearableLevel = [self](float level) {
        if (!self)
            return;
        self->m_services.hud->setLevel(level);
        if (self->m_services.voice->wearableCapturing() && level >= wearableSoundLevel)
            self->m_services.voice->armWearableSilenceTimer();
    };
}

AppCoordinator::~AppCoordinator()
{
    m_lifetime.cancel();
    cancelLiveTranscribeLoop();
    // The chat's callbacks reach back here; it goes first.
    m_chat.reset();
}

KeychainStore &AppCoordinator::keychain() const
{
    return KeychainStore::shared();
}

PermissionsService &AppCoordinator::permissions() const
{
    if (!m_permissions) {
        m_permissions = std::make_unique<PermissionsService>(*m_probes);
        // Made on first use, from const readers too; what it says of the keys goes on to the screens.
        auto *self = const_cast<AppCoordinator *>(this);
        connect(m_permissions.get(), &PermissionsService::availabilityChanged, self, &AppCoordinator::followKeysReach);
    }
    return *m_permissions;
}

void AppCoordinator::installActionTagPrompt()
{
    QString prompt = m_services.actionTagPrompt->systemPrompt();
    prompt.replace(ActionTagPromptSource::assistantKeyToken, m_assistantKeyLabel);
    ChatSystemPrompts::setActionTagPrompt(prompt);
}

void AppCoordinator::hideHud()
{
    m_services.hud->hide();
}

// --- published state ---------------------------------------------------------------------------

void AppCoordinator::setPhase(const CoordinatorPhase &phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    // Once per run, the first time the application settles.
    if (phase.is(CoordinatorPhase::Case::idle))
        NotificationService::shared().requestAuthorizationIfNeeded();
    Q_EMIT phaseChanged();
}

void AppCoordinator::setAssistantKeyLabel(const QString &label)
{
    if (m_assistantKeyLabel == label)
        return;
    m_assistantKeyLabel = label;
    installActionTagPrompt();
    Q_EMIT assistantKeyLabelChanged();
}

void AppCoordinator::setOnboardingEntry(OnboardingEntry entry)
{
    if (m_onboardingEntry == entry)
        return;
    m_onboardingEntry = entry;
    Q_EMIT onboardingEntryChanged();
}

void AppCoordinator::setOnboardingActive(bool active)
{
    if (m_onboardingActive == active)
        return;
    m_onboardingActive = active;
    Q_EMIT onboardingActiveChanged();
}

void AppCoordinator::setDidCompleteOnboarding(bool done)
{
    if (m_didCompleteOnboarding == done)
        return;
    m_didCompleteOnboarding = done;
    Q_EMIT didCompleteOnboardingChanged();
}

void AppCoordinator::setPracticeTranscript(const std::optional<QString> &transcript)
{
    if (m_practiceTranscript == transcript)
        return;
    m_practiceTranscript = transcript;
    Q_EMIT practiceTranscriptChanged();
}

void AppCoordinator::setActiveVoiceEditId(const std::optional<QString> &id)
{
    if (m_activeVoiceEditId == id)
        return;
    m_activeVoiceEditId = id;
    Q_EMIT activeVoiceEditIdChanged();
}

void AppCoordinator::setGettingToKnowYou(const std::optional<GettingToKnowYouLaunch> &launch)
{
    if (m_gettingToKnowYou == launch)
        return;
    m_gettingToKnowYou = launch;
    Q_EMIT gettingToKnowYouChanged();
}

void AppCoordinator::setShowHelpSheet(bool show)
{
    if (m_showHelpSheet == show)
        return;
    m_showHelpSheet = show;
    Q_EMIT showHelpSheetChanged();
}

void AppCoordinator::setShowSettingsSheet(bool show)
{
    if (m_showSettingsSheet == show)
        return;
    m_showSettingsSheet = show;
    Q_EMIT showSettingsSheetChanged();
}

void AppCoordinator::enterOnboarding(OnboardingEntry entry)
{
    setOnboardingEntry(entry);
    setOnboardingActive(true);
    setPhase(CoordinatorPhase::onboarding());
}

} // namespace quillstead
