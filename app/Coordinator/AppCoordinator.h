#pragma once

#include "app/Chat/ChatViewModel.h"
#include "app/Coordinator/AppCoordinatorTypes.h"
#include "app/Coordinator/CoordinatorServices.h"
#include "app/Services/Account/GlobalKeysState.h"
#include "app/Services/Onboarding/CapacitySnapshot.h"
#include "app/Services/Onboarding/OnboardingCoordinator.h"
#include "app/Services/Onboarding/OnboardingProgressStore.h"
#include "app/Services/Voice/HotkeyDebouncer.h"
#include "app/Services/Voice/VoiceTurnPolicies.h"
#include "core/Services/Account/TeamClient.h"
#include "core/Services/Async/Cancellation.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Async/Completion.h"
#include "core/Services/Audio/OwnedRecording.h"
#include "core/Services/Config/SettingsTabs.h"
#include "core/Services/Dictation/DictationRevision.h"
#include "core/Services/Http/ClientUpdate.h"
#include "core/Services/Instance/InstanceClient.h"
#include "core/Services/Memory/MemoryValues.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QLocale>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimeZone>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace quillstead {

class AuthCore;
class ConnectionStore;
class Defaults;
class KeychainStore;
class PermissionProbes;
class PermissionsService;
class PresenceMonitor;
class UpdateService;
class UserIdleSource;
class UserSettingsStore;

// A request to open the getting-to-know-you flow; every request has a fresh id, so two with one
// trigger are still two requests.
struct GettingToKnowYouLaunch
{
    QUuid id;
    GatherTrigger trigger = GatherTrigger::signup;
    bool operator==(const GettingToKnowYouLaunch &) const = default;
};

// A request to open the integrations sheet.
struct IntegrationsSheetRequest
{
    QUuid id;
    std::optional<QString> provider;
    bool autoConnect = false;
    bool operator==(const IntegrationsSheetRequest &) const = default;
};

// The state of the voice turn in progress, which the voice parts of the coordinator share.
struct VoiceTurnState
{
    // Cancellation counter: a release step remembers it and treats a change as the end of its turn.
    qint64 currentTurnId = 0;
    TurnSource currentVoiceSource = TurnSource::hotkey;
    TurnKind currentTurnKind = TurnKind::command;
    VoiceEntryPoint currentVoiceEntry = VoiceEntryPoint::hotkey;
    bool sawSpeechThisCapture = false;
    std::function<QCoro::Task<void>(QString)> voiceEditSink;
    qint64 voiceTurnToken = 0;
    std::optional<QString> pendingVoiceLogEntryId;
    std::optional<QString> lastVoiceUserMessageId;
    std::optional<CancellationSource> approvalHoldTask;
    std::optional<QDateTime> approvalHoldStart;
    std::optional<HudApprovalRequest> currentApprovalRequest;
    bool approvalApprovingFromHud = false;

    // Capture: the last hot-key press, when the capture started and which press it belongs to.
    std::optional<QDateTime> lastHotkeyPressAt;
    std::optional<QDateTime> voiceTurnStartedAt;
    std::optional<QDateTime> voiceTurnPressedAt;
    bool stopEventEmitted = false;
    // Speech-gate calls that ran out of time in a row; from 3 the gate stays open for the run.
    int consecutiveVadTimeouts = 0;

    // Dictation: the last insertion whose text came from the clean-up, the one a revision targets,
    // the generation of dictation starts (an older correction arming is dropped) and what the last
    // armed correction watch reports against.
    std::optional<LastStyledInsert> lastStyledInsert;
    std::optional<LastStyledInsert> pendingRevisionTarget;
    // The read of the window dictated into, started at the press.
    std::shared_ptr<ScreenContextHandle> screenContextHandle;
    std::optional<Completion<bool>> dictationRefusedAtPress;
    qint64 dictationArmToken = 0;
    struct CorrectionContext
    {
        QString rawTranscript;
        DictationAppKind appKind = DictationAppKind::unknown;
        std::optional<QString> recipientHint;
        bool operator==(const CorrectionContext &) const = default;
    };
    std::optional<CorrectionContext> lastStyledCorrectionContext;
};

// What a stop routine takes from the device and the turn at the release, before it awaits anything.
// It owns the recording: whichever way the routine that holds it ends, the file goes with it.
struct VoiceRelease
{
    TurnSource source = TurnSource::hotkey;
    OwnedRecording recording;
    qint64 turnId = 0;
    bool quiet = false; // the recorder's peak stayed under 0.02; never for the wearable
    QList<float> samples;
    bool sawSpeech = false;
    std::optional<double> held; // seconds from the key press; none for the wearable
};

// The dictation release's snapshot: the capture, the verbatim switch then, the revision target and
// the application in front.
struct DictationRelease
{
    VoiceRelease voice;
    bool verbatim = false;
    std::optional<LastStyledInsert> revision;
    std::optional<QString> appId;
    std::shared_ptr<ScreenContextHandle> screen; // none for verbatim and revisions
    // Whether the field in focus at the press refused dictation; none when it was not asked.
    std::optional<Completion<bool>> refusedAtPress;
};

// The application's one long-lived controller: owns the long-lived services and the chat view
// model, publishes the phase and the flags the windows and onboarding observe, starts the
// application, routes a signed-in session, resets on sign-out and keeps the cloud instance awake
// while the user is present. Created once by the application and kept for the process; main
// thread only. Asynchronous work runs in detached tasks holding a QPointer to it.
class AppCoordinator final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(quillstead::CoordinatorPhase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(QString assistantKeyLabel READ assistantKeyLabel NOTIFY assistantKeyLabelChanged)
    Q_PROPERTY(QString dictationKeyLabel READ dictationKeyLabel NOTIFY dictationKeyLabelChanged)
    Q_PROPERTY(bool onboardingActive READ onboardingActive NOTIFY onboardingActiveChanged)
    Q_PROPERTY(bool didCompleteOnboarding READ didCompleteOnboarding NOTIFY didCompleteOnboardingChanged)
    Q_PROPERTY(bool showHelpSheet READ showHelpSheet WRITE setShowHelpSheet NOTIFY showHelpSheetChanged)
    Q_PROPERTY(bool showSettingsSheet READ showSettingsSheet WRITE setShowSettingsSheet NOTIFY showSettingsSheetChanged)

public:
    using InstanceState = InstanceClient::InstanceState;
    using InstanceProbe = std::function<QCoro::Task<InstanceState>(bool wake)>;

    // What the coordinator talks to; an empty member takes the application's own.
    struct Dependencies
    {
        Defaults *defaults = nullptr;              // Defaults::shared()
        ConnectionStore *connections = nullptr;    // ConnectionStore::shared()
        UserSettingsStore *settings = nullptr;     // UserSettingsStore::shared()
        PermissionProbes *probes = nullptr;        // the Linux probes, owned
        UpdateService *updates = nullptr;          // none: start() installs no activity provider
        std::shared_ptr<UserIdleSource> idle;      // UserIdleSource::create()
        InstanceProbe instanceState;               // the owned instance client's current(wake:)
        std::function<bool()> isApplicationActive; // the application state
        ChatViewModel::Collaborators chat;
        CoordinatorServices services;
    };

    static constexpr int launchProbeExtraAttempts = 3;
    static constexpr std::chrono::milliseconds launchProbeWait{2000};
    static constexpr qint64 waitlistCheckIntervalSeconds = 300;
    // Defined in the source file: an inline QString is initialised at start by every file that includes this.
    static const QString legalNoticeVersion;

    AppCoordinator(AuthCore &auth, Dependencies dependencies, QObject *parent = nullptr);
    ~AppCoordinator() override;

    // --- published state
    const CoordinatorPhase &phase() const { return m_phase; }
    // The voice turns and the approval flow move the phase; everything else goes through the
    // operations below.
    void setPhase(const CoordinatorPhase &phase);
    const QString &assistantKeyLabel() const { return m_assistantKeyLabel; }
    const QString &dictationKeyLabel() const { return m_dictationKeyLabel; }
    // Whether those keys reach Ondi on this desktop; follows the labels and keysReachChanged.
    HeldKeysReach keysReach() const;
    OnboardingEntry onboardingEntry() const { return m_onboardingEntry; }
    bool onboardingActive() const { return m_onboardingActive; }
    bool practiceArmed() const { return m_practiceArmed; }
    const std::optional<QString> &practiceTranscript() const { return m_practiceTranscript; }
    bool didCompleteOnboarding() const { return m_didCompleteOnboarding; }
    const std::optional<QString> &activeVoiceEditId() const { return m_activeVoiceEditId; }
    const std::optional<GettingToKnowYouLaunch> &gettingToKnowYou() const { return m_gettingToKnowYou; }
    void setGettingToKnowYou(const std::optional<GettingToKnowYouLaunch> &launch);
    const std::optional<IntegrationsSheetRequest> &integrationsSheetRequest() const
    {
        return m_integrationsSheetRequest;
    }
    // The sheet closed, however it closed.
    void clearIntegrationsSheetRequest();
    // Read when the settings sheet is built for a presentation; an opener writes it before raising
    // showSettingsSheet, and nothing resets it when the sheet closes.
    const SettingsSheetRequest &settingsSheetRequest() const { return m_settingsSheetRequest; }
    void setSettingsSheetRequest(const SettingsSheetRequest &request);
    bool showHelpSheet() const { return m_showHelpSheet; }
    void setShowHelpSheet(bool show);
    bool showSettingsSheet() const { return m_showSettingsSheet; }
    void setShowSettingsSheet(bool show);
    const std::optional<CapacitySnapshot> &capacitySnapshot() const { return m_capacitySnapshot; }
    // The signed-in account's invite kind, from its status record; none while no record is known.
    std::optional<QString> inviteKind() const { return m_accountStatus ? m_accountStatus->invite_kind : std::nullopt; }

    // --- owned services
    AuthCore &auth() const { return m_auth; }
    Defaults &defaults() const { return m_defaults; }
    // Made on first use: its first refresh lists the microphones, which opens the media module and the
    // sound server, and a signed-out start never needs them.
    PermissionsService &permissions() const;
    ChatViewModel &chat() const { return *m_chat; }
    const InstanceClient &instance() const { return m_instance; }
    TeamClient &teamClient() { return m_teamClient; }
    KeychainStore &keychain() const;
    OnboardingProgressStore &onboardingProgress() { return m_onboardingProgress; }
    ConnectionStore &connections() const { return m_connections; }
    // The instance's state through the injected probe, or the owned client.
    QCoro::Task<InstanceState> currentInstanceState(bool wake) { return currentState(wake); }
    const CoordinatorServices &services() const { return m_services; }
    VoiceTurnState turn;

    // --- start-up, routing and sign-out
    // Once per process: a second call logs and returns (it would double the observers and restart
    // every background sync).
    void start();
    bool hasStarted() const { return m_started; }
    void routeSignedInSession();
    QCoro::Task<InstanceState> probeInstanceForLaunch();
    void enterIdle();
    void observeAccountScope();
    void handleSignedOut();
    AutoUpdateActivity autoUpdateActivity() const;
    // The application became active: wake nudge, waitlist poll, policy and purchase rechecks.
    void applicationDidBecomeActive();

    // --- onboarding, waitlist and wake
    void completeOnboarding();
    void recordOnboardingStep(OnboardingCoordinator::Step step, bool permissionsOnly);
    std::optional<OnboardingCoordinator::Step> onboardingResumeStep() const;
    bool resumeAfterSignIn();
    void noteCapacity(const std::optional<CapacitySnapshot> &snapshot);
    void checkWaitlistAdmission(bool force);
    void nudgeInstanceWake();
    // The input monitor's cheap pre-check: false while the last probe is under a minute old, which
    // the full guard would refuse anyway. Reads no clock: it runs on every key.
    bool wakeNudgeMightProbe() const;
    void enterAccessibilityPermissionGate();
    void openIntegrations(const std::optional<QString> &provider, bool autoConnect);

    // --- commands
    void cancelActiveTurn();
    void approvalReject();
    void dismissApprovalIfResolvedFromChat();
    void toggleVoiceEdit(const QString &id, std::function<QCoro::Task<void>(QString)> sink);
    void toggleComposerDictation();

    // --- hot keys and capture (AppCoordinatorVoice.cpp)
    static constexpr double hotkeyDeferralSeconds = 0.45;
    static constexpr std::chrono::milliseconds engineWaitLimit{120000};
    static constexpr std::chrono::milliseconds engineWaitPoll{150};
    static constexpr std::chrono::milliseconds speechGateLimit{3000};
    static constexpr double routingWatchdogSeconds = 240.0;
    // The wearable's level from which a capture counts as hearing sound (its silence timer restarts).
    static constexpr float wearableSoundLevel = 0.05f;
    // Installs the hot-key, recorder and wearable callbacks' targets; only the first call counts.
    void wireHotkey();
    void wireOmi();
    // The onboarding's practice step: while armed and onboarding, the assistant key runs practice turns.
    void setPracticeArmed(bool armed);
    // Warms the speech engines and the voice-activity model for practice turns.
    void prepareForPracticeTurn();
    void handleHotkeyPress(HotkeyMode mode, bool altHeld);
    void handleHotkeyRelease(HotkeyMode mode);
    // Gates the phase and the microphone, then starts the capture with the HUD listening.
    void startVoiceCapture(TurnSource source, TurnKind kind, VoiceEntryPoint entry);
    // The single report of how the current capture ended; later calls for it do nothing.
    void captureVoiceAssistantStopped(VoiceTurnOutcome outcome, std::optional<VoiceTurnFailure> failure,
                                      int slackMentionsTagged);
    bool enginesReady() const;
    // The speech gate at release: live speech or three gate time-outs let the audio through; a
    // detector that does not answer within 3 s fails open.
    static QCoro::Task<bool> captureContainsSpeech(QPointer<AppCoordinator> self, QList<float> samples, bool sawSpeech);
    // An error card, or a silent dismiss for a press held under a second.
    void showRejection(const QString &message, std::optional<double> held);
    // Holds the captured audio until the engines are warm (150 ms polls, 120 s at most).
    static QCoro::Task<WarmupCapturePolicy::WaitResult> awaitEnginesForRelease(QPointer<AppCoordinator> self,
                                                                               qint64 turnId, bool hasAudioFile,
                                                                               bool recordingWasSilent,
                                                                               std::function<void()> showPill);

    // --- the release of a command or practice turn (AppCoordinatorVoiceTurns.cpp)
    static const QString warmingUpMessage;
    static const QString noAudioMessage;
    static const QString noSpeechMessage; // with an en dash, as the others have an em dash
    void stopAndSend();
    void stopPracticeTurn();

    // --- dictation (AppCoordinatorDictation.cpp)
    static constexpr std::chrono::milliseconds screenContextWait{150};
    static constexpr std::chrono::milliseconds correctionArmDelay{350};
    void startDictation(bool revising);
    void stopDictation();
    // The clean-up call under its time limit (12 s clean, 15 s revise); anything else is unavailable.
    static QCoro::Task<DictationCleanupOutcome> cleanupWithTimeout(QPointer<AppCoordinator> self,
                                                                   DictationCleanupWire::Request request);
    DictationCorrectionTracker &correctionTracker();
    void submitDictationCorrection(const DictationCorrectionSubmission &submission);

    // --- the proposals of a spoken turn (AppCoordinatorVoiceProposals.cpp)
    void handleVoiceProposals(const QList<InsertedProposal> &proposals);
    void routingTimedOut(qint64 token);
    // The HUD card of a proposal; none for a kind that has no HUD form.
    static std::optional<HudApprovalRequest> approvalRequest(const InsertedProposal &proposal);
    // A delegation draft or e-mail whose recipient or placeholders still need checking.
    static bool needsCardReview(const InsertedProposal &proposal);
    // A wearable turn runs on its own only what neither sends, deletes nor overwrites.
    static bool runsWithoutReview(const InsertedProposal &proposal);
    const VoiceTurnWatchdog &routingWatchdog() const { return m_routingWatchdog; }

    // Hides the HUD state and orders its panel out.
    void hideHud();

    // --- hold-to-approve (AppCoordinatorApproval.cpp)
    static constexpr std::chrono::milliseconds approvalHoldTime{500};
    static constexpr std::chrono::milliseconds approvalHoldTick{16};
    // The hot key went down over an approval card: the hold loop fills the bar and approves at 0.5 s.
    // Ignored while an approval runs.
    void approvalPress();
    // Before 0.5 s the bar drops back to empty and nothing is approved.
    void approvalRelease();
    // Runs the shown card's operation as the chat's card would, with the approval recorded as the
    // user's, and shows the outcome; a card open for editing is revealed instead, and a card decided
    // in the chat meanwhile is not run a second time.
    void approvalApprove();
    // Closes the HUD card and shows that card in the main window.
    void revealEditingCard(const QString &messageId);
    // The channel word of a routed card ("iMessage" also for SMS).
    static QString routedChannelLabel(ThreadChannel channel);

    // --- voice labels (AppCoordinatorVoiceLabels.cpp): pure texts of proposals for the voice side
    static QString voiceRouteLabel(const InsertedProposal &proposal);
    // One day: "Jan 15, 2026 · 9:00 AM – 10:00 AM"; two days: both date-times joined by " → "; a time
    // without "Z" or a numeric offset: the two texts as given, joined by " → ".
    static QString timeRangeLabel(const QString &startIso, const QString &endIso, const QLocale &locale = QLocale(),
                                  const QTimeZone &zone = QTimeZone::systemTimeZone());
    // The medium date and short time, or the text as given when it does not parse.
    static QString dateLabel(const QString &iso, const QLocale &locale = QLocale(),
                             const QTimeZone &zone = QTimeZone::systemTimeZone());
    static std::optional<QString> driveApprovalDetail(const DriveProposalPayload &payload,
                                                      const QLocale &locale = QLocale());

    // True when the message's proposal was decided: for a message with a kind, its payload's status
    // is known and no longer pending; for a plain message, its own status is not pending.
    static bool isApprovalMessageResolved(const ChatMessage &message);

Q_SIGNALS:
    void phaseChanged();
    void assistantKeyLabelChanged();
    void dictationKeyLabelChanged();
    void keysReachChanged();
    void onboardingEntryChanged();
    void onboardingActiveChanged();
    void practiceTranscriptChanged();
    void didCompleteOnboardingChanged();
    void activeVoiceEditIdChanged();
    void gettingToKnowYouChanged();
    void integrationsSheetRequestChanged();
    void showHelpSheetChanged();
    void showSettingsSheetChanged();
    void settingsSheetRequestChanged();

private:
    void setAssistantKeyLabel(const QString &label);
    void followKeysReach();
    void setOnboardingEntry(OnboardingEntry entry);
    void setOnboardingActive(bool active);
    void setDidCompleteOnboarding(bool done);
    void setPracticeTranscript(const std::optional<QString> &transcript);
    void setActiveVoiceEditId(const std::optional<QString> &id);
    void enterOnboarding(OnboardingEntry entry);
    void installActionTagPrompt();
    void onAccountScopeChanged(const std::optional<QString> &newId);
    void resetVoiceTurnFields();
    void installVoiceCallbacks();
    void clearVoiceEdit();
    void deferredStart(std::function<void()> action);
    static QCoro::Task<void> requestMicrophoneThenBegin(QPointer<AppCoordinator> self, TurnSource source, TurnKind kind,
                                                        VoiceEntryPoint entry);
    void beginVoiceCaptureIfEnginesReady(TurnSource source, TurnKind kind, VoiceEntryPoint entry);
    void beginVoiceCapture(TurnSource source, TurnKind kind, VoiceEntryPoint entry);
    void handleStartFailed(CaptureFailureCause cause);
    void startLiveTranscribeLoop();
    void cancelLiveTranscribeLoop();
    // Stops the turn's device and reads what the stop routines carry.
    VoiceRelease takeRelease();
    // Engines, audio gate and transcription of a released capture: its cleaned transcript, or none
    // when the turn ended on the way (shown and reported, unless cancelled). The release stays its
    // caller's, which awaits this and so outlives it.
    static QCoro::Task<std::optional<QString>> transcribeRelease(QPointer<AppCoordinator> self,
                                                                 const VoiceRelease &release, TurnKind kind);
    static QCoro::Task<void> runCommandRelease(QPointer<AppCoordinator> self, VoiceRelease release,
                                               std::function<QCoro::Task<void>(QString)> sink);
    static QCoro::Task<void> runPracticeRelease(QPointer<AppCoordinator> self, VoiceRelease release);
    static QCoro::Task<void> runDictationRelease(QPointer<AppCoordinator> self, DictationRelease release);
    static QCoro::Task<void> readFocusKindAtPress(std::shared_ptr<DictationServices> dictation,
                                                  Completion<bool> refused);
    static QCoro::Task<void> finishRevisionTurn(QPointer<AppCoordinator> self, LastStyledInsert revision,
                                                QString instruction, std::optional<QString> appId, qint64 turnId);
    static QCoro::Task<void> armCorrectionTracker(QPointer<AppCoordinator> self, qint64 armToken, QString rawTranscript,
                                                  QString inserted, DictationAppKind appKind,
                                                  std::optional<QString> recipientHint, bool wasRevise);
    // Records the correction context and arms the watch in a task of its own.
    void scheduleCorrectionArm(const QString &rawTranscript, const QString &inserted, DictationAppKind appKind,
                               const std::optional<QString> &recipientHint, bool wasRevise);
    void autoExecuteProposals(const QList<InsertedProposal> &proposals);
    static QCoro::Task<std::optional<HudRoutedResult>> autoExecuteOne(QPointer<AppCoordinator> self,
                                                                      InsertedProposal proposal);
    static QCoro::Task<void> runAutoExecute(QPointer<AppCoordinator> self, QList<InsertedProposal> proposals);
    // Starts the speech engines' loads unless they are ready; later calls join the loads in flight.
    void warmVoiceEngines();
    QCoro::Task<InstanceState> currentState(bool wake);

    static QCoro::Task<void> runLaunchRoute(QPointer<AppCoordinator> self);
    static QCoro::Task<InstanceState> launchProbe(QPointer<AppCoordinator> self);
    static QCoro::Task<void> runWaitlistPoll(QPointer<AppCoordinator> self);
    static QCoro::Task<void> runWakeProbe(QPointer<AppCoordinator> self);
    static QCoro::Task<void> endWakeNudgeQuiet(QPointer<AppCoordinator> self, CancellationToken token);
    static QCoro::Task<void> runActivation(QPointer<AppCoordinator> self);
    static QCoro::Task<void> refreshAccountStatus(QPointer<AppCoordinator> self);
    static QCoro::Task<void> flushPendingConsent(QPointer<AppCoordinator> self);
    // Up to three posts of the consent; true on a 2xx answer.
    static QCoro::Task<bool> postConsent(QPointer<AppCoordinator> self, bool consent);
    static QCoro::Task<void> postCompletionConsent(QPointer<AppCoordinator> self, bool consent,
                                                   bool firstWithoutConsent);
    // Hydrates the account's settings; m_settingsArrival tells when that attempt ended.
    void startSettingsHydrate();
    static QCoro::Task<void> runSettingsHydrate(QPointer<AppCoordinator> self, Completion<bool> ended);
    // The completion's server stamp, getting-to-know-you launch and consent post, once the
    // account's settings have arrived.
    static QCoro::Task<void> settleAssistantCompletion(QPointer<AppCoordinator> self, std::optional<QString> sub,
                                                       bool consent);

    AuthCore &m_auth;
    Defaults &m_defaults;
    ConnectionStore &m_connections;
    UserSettingsStore &m_settings;
    UpdateService *m_updates;
    std::shared_ptr<UserIdleSource> m_idle;
    std::function<bool()> m_isApplicationActive;
    CoordinatorServices m_services;

    // In the declaration order of the coordinator's state.
    CoordinatorPhase m_phase;
    QString m_assistantKeyLabel;
    QString m_dictationKeyLabel;
    OnboardingEntry m_onboardingEntry = OnboardingEntry::full;
    bool m_onboardingActive = false;
    bool m_practiceArmed = false;
    std::optional<QString> m_practiceTranscript;
    bool m_didCompleteOnboarding = false;
    OnboardingProgressStore m_onboardingProgress;
    std::unique_ptr<PermissionProbes> m_ownedProbes;
    PermissionProbes *m_probes = nullptr;
    mutable std::unique_ptr<PermissionsService> m_permissions;
    HeldKeysReach m_keysReachTold;
    TeamClient m_teamClient;
    InstanceClient m_instance;
    InstanceProbe m_instanceState;
    std::unique_ptr<ChatViewModel> m_chat;
    std::optional<QString> m_activeVoiceEditId;
    std::optional<QString> m_lastBoundAccountId;
    QMetaObject::Connection m_accountScopeObserver;
    std::optional<CapacitySnapshot> m_capacitySnapshot;
    std::optional<OrgMembership> m_accountStatus;
    struct SettingsArrival
    {
        std::optional<QString> account; // bound when the hydrate started
        Completion<bool> ended;
    };
    std::optional<SettingsArrival> m_settingsArrival; // the last hydrate of the account's settings
    std::optional<QDateTime> m_lastWaitlistCheckAt;
    bool m_waitlistCheckInFlight = false;
    std::optional<GettingToKnowYouLaunch> m_gettingToKnowYou;
    bool m_wakeNudgeProbeInFlight = false;
    std::optional<qint64> m_lastWakeNudgeProbeAtMs;    // since 1970, as the nudge policy reads it
    bool m_wakeNudgeQuiet = false;                     // for a minute after a probe, ended by a sleep on the clock
    PresenceMonitor *m_presenceEventMonitor = nullptr; // parent: this
    bool m_showSettingsSheet = false;
    std::optional<IntegrationsSheetRequest> m_integrationsSheetRequest;
    SettingsSheetRequest m_settingsSheetRequest; // general, from the settings
    bool m_showHelpSheet = false;

    bool m_started = false;
    bool m_lastSignedIn = false; // repeated sign-in values are dropped
    QMetaObject::Connection m_activationObserver;
    QMetaObject::Connection m_waitingForRestore; // start() deferred until the stored sign-in is read
    QMetaObject::Connection m_resolverAtSignIn;  // a signed-out start installs the contact resolver at sign-in
    CancellationSource m_lifetime;               // cancelled on destruction: open probes and posts give up

    // Voice turns.
    bool m_hotkeyWired = false;
    bool m_omiWired = false;
    HotkeyDebouncer m_hotkeyDebouncer{Clock::shared()};
    VoiceTurnWatchdog m_routingWatchdog{Clock::shared()};
    std::optional<CancellationSource> m_liveTranscribeTask;
    std::unique_ptr<DictationCorrectionTracker> m_correctionTracker;
};

} // namespace quillstead
