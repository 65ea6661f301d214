#pragma once

#include "app/Chat/ChatStore.h"
#include "app/Chat/ChatSyncService.h"
#include "app/Coordinator/AppCoordinator.h"
#include "app/Services/Account/PermissionsService.h"
#include "app/Services/Account/UserSettingsStore.h"
#include "app/Services/Messaging/SlackMirrorService.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Account/AuthCore.h"
#include "core/Services/Async/Completion.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Instance/ConnectionStore.h"
#include "platform/Desktop/UserIdleSource.h"
#include "platform/Permissions/PermissionProbes.h"
#include "tests/support/ScopedPolicyStore.h"
#include "tests/support/ScriptedActionInterception.h"
#include "tests/support/ScriptedTurnSource.h"
#include "tests/support/SignInFixtures.h"
#include "tests/support/TempFixtures.h"

#include <QFile>
#include <QList>
#include <QStringList>

#include <QJsonObject>

#include <deque>
#include <memory>
#include <stdexcept>

namespace quillstead::test {

// The voice devices and engines as a script: a capture leaves the file `recording` (written afresh at
// each stop, so a test sees whether the turn deleted it), the transcriber answers `transcript` (or
// waits for `heldTranscript`, or fails), the detector answers `speech` (or never), and every start
// and stop is recorded.
class RecordingVoice final : public VoiceServices
{
public:
    QString label = QStringLiteral("Right Alt");
    QString dictationLabel = QStringLiteral("Right Super");
    // Counters only grow; nothing here resets them, so a test that cares about one step compares
    // the values before and after it.
    int discarded = 0, hotkeyWirings = 0, wearableWirings = 0, warmings = 0, detectorCalls = 0, liveCalls = 0;
    QList<TurnSource> starts, stops;
    // Declared ahead of recordingPath and recording, whose initialisers depend on it: members are
    // initialised in declaration order.
    TempDir folder;
    const QString recordingPath = folder.path() + QStringLiteral("/turn-1.wav");
    std::optional<QString> recording = recordingPath; // none: no audio reached the recorder
    float peak = 0.5f;
    QList<float> samples = QList<float>(16000, 0.1f);
    bool ready = true;
    bool noNeuralEngine = true;
    bool capturingWearable = false;
    int silenceTimerArms = 0;
    QString transcript = QStringLiteral("what's on today");
    bool transcribeFails = false;
    // While set, the completion's value is the answer and `transcript` is not read.
    std::optional<Completion<QString>> heldTranscript;
    bool speech = true;
    bool detectorHangs = false;
    Completion<bool> detectorHang; // a hanging detector answers once this completes
    bool failToStart = false;
    QList<QList<float>> liveWindows;

    QString assistantKeyLabel() override { return label; }
    QString dictationKeyLabel() override { return dictationLabel; }
    void wireHotkey() override { ++hotkeyWirings; }
    void wireWearable() override { ++wearableWirings; }
    void discardCapture(TurnSource) override { ++discarded; }
    // The start is recorded before the failure is raised, so a failed start still appears in
    // `starts`. onStartFailed runs inside this call, which means the caller hears of the failure
    // before startCapture returns.
    void startCapture(TurnSource source) override
    {
        starts << source;
        if (failToStart && onStartFailed)
            onStartFailed(CaptureFailureCause::startFailed);
    }
    OwnedRecording stopCapture(TurnSource source) override
    {
        stops << source;
        // WriteOnly truncates or recreates the file, so a second stop yields a file even if the
        // first turn removed its own. With no `recording`, nothing is written and the returned
        // OwnedRecording wraps an empty optional.
        if (recording) {
            QFile file(*recording);
            file.open(QIODevice::WriteOnly);
            file.write("RIFF");
        }
        return OwnedRecording(recording);
    }
    // The last capture's file is still on disk.
    bool recordingKept() const { return recording && QFile::exists(*recording); }
    float peakLevel() override { return peak; }
    QList<float> liveSamples(TurnSource) override { return samples; }
    bool enginesReady() override { return ready; }
    bool neuralEngineUnsupported() override { return noNeuralEngine; }
    QString activeComputePath() override { return QStringLiteral("cpuOnly"); }
    double transcribeBudgetSeconds(double) override { return 30; }
    void warmEngines() override { ++warmings; }
    // The token is ignored, so cancelling does not end a held call; only completing heldTranscript
    // does.
    QCoro::Task<QString> transcribe(QString, CancellationToken) override
    {
        if (heldTranscript) {
            // The copy lives in the coroutine frame, so the test may clear or replace
            // heldTranscript while this call is waiting.
            const Completion<QString> held = *heldTranscript;
            const QString text = co_await held.wait();
            // Read after the wait, so a test can decide that the transcription fails while it is
            // already in progress.
            if (transcribeFails)
                throw std::runtime_error("decoder failed");
            co_return text;
        }
        if (transcribeFails)
            throw std::runtime_error("decoder failed");
        // A copy: GCC 12 moves from a member named in co_return.
        const QString text = transcript;
        co_return text;
    }
    // Independent of `transcript`, heldTranscript and transcribeFails: each live window gets the
    // same text at once. The bracketed marker in it lets a test see how the caller treats such
    // markers.
    QCoro::Task<QString> transcribeLive(QList<float> window, CancellationToken) override
    {
        ++liveCalls;
        liveWindows << window;
        co_return QStringLiteral("partial [BLANK_AUDIO]");
    }
    QCoro::Task<bool> containsSpeech(QList<float>) override
    {
        // Counted before any wait, so a detector that never answers still shows that it was asked.
        ++detectorCalls;
        if (detectorHangs) {
            const Completion<bool> hang = detectorHang;
            // The completion's own value is returned here, not `speech`.
            co_return co_await hang.wait();
        }
        co_return speech;
    }
    bool wearableCapturing() override { return capturingWearable; }
    void armWearableSilenceTimer() override { ++silenceTimerArms; }
};

// Dictation's desktop as a script: what is in front, the text around the caret, how an insertion and
// a revision end, the clean-up's answer (at once, held, or never), and what was sent.
class RecordingDictation final : public DictationServices
{
public:
    // An empty optional stands for a desktop that reports no application in front.
    std::optional<QString> front = QStringLiteral("gedit");
    std::optional<TextInserter::SurroundingContext> around
        = TextInserter::SurroundingContext{QStringLiteral("Dear Sam, "), QString()};
    TextInsertOutcome insertOutcome = TextInsertOutcome::typed;
    bool replaces = true;
    DictationCleanupOutcome cleanup = DictationCleanupOutcome::unavailable();
    // When set, the value it is completed with replaces `cleanup` as the answer.
    std::optional<Completion<DictationCleanupOutcome>> heldCleanup;
    std::optional<TextInserter::FieldSnapshot> field;
    std::pair<QString, int> slack{QString(), 0}; // empty text: unchanged
    bool slackFails = false;                     // the tagging throws (an unreadable directory)
    QStringList inserted;
    // Each pair holds the previous text first, then its replacement.
    QList<std::pair<QString, QString>> replacements;
    QList<DictationCleanupWire::Request> requests;
    QList<bool> cancelledRequests; // per request, whether its token was cancelled when it ended
    QList<QJsonObject> corrections;
    int contextReads = 0;
    bool passwordInFocus = false; // the field in focus when the key goes down
    int focusKindReads = 0;

    std::optional<QString> frontApplicationId() override { return front; }
    QCoro::Task<bool> focusRefusesDictation() override
    {
        ++focusKindReads;
        co_return passwordInFocus;
    }
    QCoro::Task<std::optional<TextInserter::SurroundingContext>> surroundingContext() override
    {
        ++contextReads;
        const std::optional<TextInserter::SurroundingContext> copy = around;
        co_return copy;
    }
    QCoro::Task<TextInsertOutcome> insert(QString text) override
    {
        inserted << text;
        co_return insertOutcome;
    }
    QCoro::Task<bool> replaceLastInsertion(QString previous, QString replacement) override
    {
        replacements.append({previous, replacement});
        co_return replaces;
    }
    QCoro::Task<std::optional<TextInserter::FieldSnapshot>> snapshot() override
    {
        const std::optional<TextInserter::FieldSnapshot> copy = field;
        co_return copy;
    }
    DictationFieldProbe probe(const TextInserter::FieldSnapshot &) override
    {
        // The probe keeps a plain pointer, so this object must outlive it. It also ignores the
        // snapshot passed in: each read looks at the current `field`, which lets a test edit the
        // field after the snapshot was taken and have the probe see the edit.
        RecordingDictation *self = this;
        return {[self] { return readField(self); }, [] { return stillFocused(); }};
    }
    QCoro::Task<DictationCleanupOutcome> clean(DictationCleanupWire::Request request, CancellationToken token) override
    {
        requests << request;
        // The slot is reserved before any wait, so its position matches the one in `requests` even
        // when calls overlap. If request 0 is held and request 1 ends first, request 1 writes slot
        // 1 and slot 0 stays false until request 0 ends.
        const qsizetype index = cancelledRequests.size();
        cancelledRequests << false;
        DictationCleanupOutcome outcome = cleanup;
        if (heldCleanup) {
            const Completion<DictationCleanupOutcome> held = *heldCleanup;
            // Cancelling completes the wait with the unavailable outcome, so a held request ends
            // instead of hanging. The registration is a local that spans the co_await, which keeps
            // the callback registered while the request waits.
            auto registration = token.onCancelled([held] { held.complete(DictationCleanupOutcome::unavailable()); });
            outcome = co_await held.wait();
        }
        // Taken after the wait, so a cancellation that arrives during it is seen. A request that
        // is not held still returns `cleanup` even if its token was cancelled; only this flag
        // shows it.
        cancelledRequests[index] = token.isCancelled();
        co_return outcome;
    }
    QCoro::Task<void> postCorrection(QJsonObject body) override
    {
        corrections << body;
        co_return;
    }
    QCoro::Task<std::pair<QString, int>> taggedForSlack(QString text) override
    {
        // Checked first, so a failure wins over any text set in `slack`.
        if (slackFails)
            throw std::runtime_error("contact directory unreadable");
        if (slack.first.isEmpty())
            co_return std::pair{text, 0};
        // The scripted pair is returned whatever text came in. With `slack` left empty, "hello"
        // comes back as "hello" and 0 instead.
        const std::pair<QString, int> copy = slack;
        co_return copy;
    }

private:
    // Static with the object as a parameter, so the pointer is copied into the coroutine frame and
    // does not depend on the lambda that started it. Without a field the result is an empty
    // optional.
    static QCoro::Task<std::optional<QString>> readField(RecordingDictation *self)
    {
        co_return self->field ? std::optional<QString>(self->field->value) : std::nullopt;
    }
    static QCoro::Task<bool> stillFocused() { co_return true; }
};

// A screen reader whose reads the test finishes: each enabled start answers `next`.
class ScriptedScreenReader final : public ScreenContextReader
{
public:
    // Disabled starts are recorded too, as false, although they return null.
    QList<bool> starts;
    // Repeated enabled starts share this one handle unless the test replaces it in between.
    std::shared_ptr<ScreenContextHandle> next;
    std::shared_ptr<ScreenContextHandle> start(bool enabled) override
    {
        starts << enabled;
        return enabled ? next : nullptr;
    }
};

// A panel without a window: each show call sets `current`, which mode() gives back to the
// coordinator, while lists keep the history. A test can thus check both what is showing now and
// what was shown earlier.
class RecordingHud final : public HudService
{
public:
    int hides = 0;
    // Called as the panel hands the keyboard focus back (before dictation types or revises).
    std::function<void()> onHandBackFocus;
    QStringList cancelledCards;
    QList<HudRoutedResult> routed;
    QList<std::pair<QString, bool>> errors; // message, brief
    QList<HudApprovalRequest> approvals;
    QList<double> progress;
    HudMode current;
    QString text;
    void hide() override
    {
        // Only the mode is reset. The transcript text and the recorded lists survive, so they can
        // be checked after the panel has closed.
        ++hides;
        current = HudMode();
    }
    void showCancelled(const QString &message) override
    {
        cancelledCards << message;
        current = HudMode::cancelled(message);
    }
    void setProcessingWaking(bool) override { }
    QCoro::Task<void> handBackFocus() override
    {
        // The hook runs before the task completes, so a caller awaiting the hand-back continues
        // only after the test's callback has returned.
        if (onHandBackFocus)
            onHandBackFocus();
        co_return;
    }
    void showListening() override { current = HudMode::of(HudMode::Case::listening); }
    void showDictationListening(bool) override { current = HudMode::of(HudMode::Case::dictationListening); }
    void showProcessing(const QString &transcript, bool) override
    {
        text = transcript;
        current = HudMode::of(HudMode::Case::processing);
    }
    // Transcribing, cleaning and revising all map to the same mode, so mode() cannot tell these
    // three steps apart.
    void showDictationTranscribing() override { current = HudMode::of(HudMode::Case::dictationCleaning); }
    void showDictationCleaning() override { current = HudMode::of(HudMode::Case::dictationCleaning); }
    void showDictationRevising() override { current = HudMode::of(HudMode::Case::dictationCleaning); }
    void showDictationInserted(const QString &) override { current = HudMode::of(HudMode::Case::dictationInserted); }
    void showDictationCopied(const QString &) override { current = HudMode::of(HudMode::Case::dictationCopied); }
    void showDictationAXLost(const QString &, bool) override { current = HudMode::of(HudMode::Case::dictationAXLost); }
    void showRouted(const QString &recipient, const QString &channel, const QString &summary) override
    {
        routed.append({recipient, channel, summary});
        // Built from the entry just appended, so the mode and the last item of `routed` carry the
        // same values.
        current = HudMode::routed(routed.last());
    }
    void showError(const QString &message, bool brief) override
    {
        errors.append({message, brief});
        current = HudMode::error(message);
    }
    void showCaptureError(CaptureFailureCause, bool brief) override
    {
        // The cause is dropped and a fixed message goes through showError, so capture failures
        // land in `errors` beside the others.
        showError(QStringLiteral("Something went wrong — try again"), brief);
    }
    void showApproval(const HudApprovalRequest &request) override
    {
        approvals.append(request);
        // Progress belongs to the latest approval: values left from an earlier request would
        // otherwise mix with the new one's.
        progress.clear();
        current = HudMode::approval(request);
    }
    void updateTranscript(const QString &partial) override { text = partial; }
    void updateMicName(const std::optional<QString> &) override { }
    HudMode mode() const override { return current; }
    QString transcript() const override { return text; }
    void setTranscript(const QString &value) override { text = value; }
    void setLevel(float) override { }
    void setWarmingUp(bool) override { }
    void setApprovalProgress(double value) override { progress.append(value); }
};

// Records rejected message ids in call order, duplicates included, and counts the purchase
// rechecks.
class RecordingProposals final : public ProposalActions
{
public:
    QStringList rejected;
    int purchaseRechecks = 0;
    void rejectProposal(const QString &messageId) override { rejected << messageId; }
    void recheckPendingPurchaseApprovals() override { ++purchaseRechecks; }
};

// One object fills both the catch-up and the setup role, so the fixture assigns the same pointer
// to both. Only schedule starts and setup resets are counted; the other calls do nothing.
class RecordingBackground final : public CatchupService, public SetupServices
{
public:
    int catchupStarts = 0, setupResets = 0;
    void startSchedule() override { ++catchupStarts; }
    void resetSetupTasks() override { ++setupResets; }
    void resetExternalTasks() override { }
    void acknowledgeLegalNotice(const QString &, const std::optional<QString> &) override { }
    void installMenuBarItem(AppCoordinator &) override { }
};

// Counts starts and stops of the mirror without polling anything.
class RecordingMirror final : public SlackMirrorService
{
public:
    int starts = 0, stops = 0;
    void start(SlackMirrorChat &) override { ++starts; }
    void stopPolling() override { ++stops; }

private:
    // Puts this object in place as the shared SlackMirrorService. The fixture does not pass the
    // mirror among the dependencies, so this override is how calls reach it.
    SharedInstance<SlackMirrorService>::ScopedOverride m_installed{this};
};

// The instance service as the coordinator's probe sees it: scripted answers taken in order (the last
// one stays), each a state or a failure.
class ScriptedInstance : public std::enable_shared_from_this<ScriptedInstance>
{
public:
    // With `fails` set, the request throws a network error and the other fields are not used.
    struct Answer
    {
        QString status;
        std::optional<QString> host;
        bool fails = false;
        std::optional<qint64> position;
    };

    // Must hold at least one answer whenever a request arrives, since front() on an empty deque is
    // undefined.
    std::deque<Answer> answers{{QStringLiteral("running"), QStringLiteral("box.example:443")}};
    QList<bool> wakes; // one per request

    AppCoordinator::InstanceProbe probe()
    {
        // The probe shares ownership of the script, so it stays valid after the fixture lets go.
        // This needs the object to be held by a shared_ptr already; otherwise shared_from_this()
        // throws.
        return [self = shared_from_this()](bool wake) { return answer(self, wake); };
    }

private:
    static QCoro::Task<InstanceClient::InstanceState> answer(std::shared_ptr<ScriptedInstance> self, bool wake)
    {
        // Recorded before the outcome is chosen, so failing requests count as well.
        self->wakes.append(wake);
        // A copy, because pop_front() would leave a reference dangling. With answers A and B
        // queued, three requests get A, B and B.
        const Answer next = self->answers.front();
        if (self->answers.size() > 1)
            self->answers.pop_front();
        if (next.fails)
            throw InstanceClient::InstanceError(InstanceClient::InstanceError::Kind::network,
                                                QStringLiteral("refused"));
        InstanceClient::InstanceState state;
        state.status = InstanceClient::InstanceStatus::fromRaw(next.status);
        state.statusRaw = next.status;
        state.connectionHost = next.host;
        state.waitlistPosition = next.position;
        co_return state;
    }
};

// A coordinator over fakes: a signed-in (or signed-out) account on an in-memory keychain, defaults
// in a temporary file, a manual clock, every permission granted, a scripted instance and recording
// services. The chat has no backend: its pull is not configured.
class CoordinatorFixture
{
public:
    static inline const QString sub = QStringLiteral("user-a");

    CoordinatorFixture()
    {
        // Granted in the constructor, so a test can withdraw a permission before calling make().
        probes.microphone = PermissionProbes::MicrophoneAuthorization::authorized;
        probes.accessibilityEnabled = true;
    }
    ~CoordinatorFixture()
    {
        // The coordinator was built on *auth, so it goes first. Member order would give the same
        // sequence, but only after this body; resetting here means the account scope is cleared
        // once both are gone.
        coordinator.reset();
        auth.reset();
        AccountScope::clear();
    }

    // Stores tokens of `account`, so the sign-in service starts signed in and binds it.
    void signInBeforeLaunch(const QString &account = sub)
    {
        // The expiry lies 3600 seconds ahead of the environment's clock: at 1000 the token carries
        // 4600. Call this before make(), which is where AuthCore is constructed.
        env.store->save(makeJwt({{QStringLiteral("sub"), account}, {QStringLiteral("exp"), env.nowSeconds() + 3600}}),
                        QStringLiteral("id_token"));
        env.store->save(QStringLiteral("refresh"), QStringLiteral("refresh_token"));
    }
    void markOnboarded(const QString &account = sub)
    {
        // The flag is kept per account: for user-a the key is didCompleteOnboarding.user-a, so
        // marking one account leaves another one still to be onboarded.
        defaults().set(QStringLiteral("didCompleteOnboarding.") + account, true);
    }

    // Call it once per fixture: a second call would replace `auth` while the earlier coordinator
    // still refers to it. It only constructs; the test calls start() itself.
    AppCoordinator &make()
    {
        AuthConfiguration configuration;
        configuration.clientId = QStringLiteral("client-1");
        auth = std::make_unique<AuthCore>(configuration);
        AppCoordinator::Dependencies with;
        // These pointers lead into the fixture's own members, so the fixture must stay in place
        // and outlive the coordinator.
        with.defaults = &defaults();
        with.connections = &connections;
        with.settings = &settings;
        with.probes = &probes;
        with.idle = std::make_shared<NullUserIdleSource>();
        // The probe is bound to the script held now. Later edits to its `answers` take effect, but
        // assigning a new object to `instance` does not reach the coordinator.
        with.instanceState = instance->probe();
        with.isApplicationActive = [] { return true; };
        with.chat.store = &store;
        with.chat.defaults = &defaults();
        with.chat.sync = std::make_shared<ChatSyncService>();
        with.chat.streaming = turns;
        with.chat.interception = interception;
        with.chat.plugins = plugins;
        with.services.voice = voice;
        with.services.dictation = dictation;
        with.services.screenContext = screen;
        with.services.hud = hud;
        with.services.proposals = proposals;
        with.services.catchup = background;
        with.services.setup = background;
        // Runs after all the defaults are filled in, so it can override any of them, and before
        // the dependencies are moved into the coordinator.
        if (replaceServices)
            replaceServices(with.services);
        coordinator = std::make_unique<AppCoordinator>(*auth, std::move(with));
        return *coordinator;
    }

    // An onboarded, signed-in account started and routed to idle; null when it never got there.
    AppCoordinator *startIdle()
    {
        // Tokens and the onboarding flag are stored before the coordinator exists, so its start
        // finds an account that is signed in and past onboarding.
        signInBeforeLaunch();
        markOnboarded();
        AppCoordinator &started = make();
        started.start();
        return settleUntil([&] { return started.phase().is(CoordinatorPhase::Case::idle); }) ? &started : nullptr;
    }

    // Runs the event loop, moving the manual clock over short waits, until the predicate holds.
    bool settleUntil(const std::function<bool()> &done)
    {
        // The predicate is tested before the clock moves, so a condition that already holds costs
        // no simulated time. Each failed test advances at most one wake, which lets the work
        // released by one timer run before the next is reached. Waits beyond the 10000 ms limit
        // are left for the test to advance.
        return processEventsUntil([&] {
            if (done())
                return true;
            if (const auto wake = env.clock.clock.nextWake(std::chrono::milliseconds(10000)))
                env.clock.clock.advance(*wake);
            return false;
        });
    }

    Defaults &defaults() { return env.defaults.store(); }

    // Declared first because `connections` and `settings` are built from its defaults store; it is
    // also destroyed last, after everything that uses that store.
    SignInEnvironment env;
    // The organisation policy the coordinator refreshes and resets.
    ScopedPolicyStore policy;
    ConnectionStore connections{&env.defaults.store()};
    UserSettingsStore settings{env.defaults.store()};
    InMemoryPermissionProbes probes;
    ChatStore store;
    std::shared_ptr<ScriptedTurnSource> turns = std::make_shared<ScriptedTurnSource>();
    std::shared_ptr<ScriptedActionInterception> interception = std::make_shared<ScriptedActionInterception>();
    std::shared_ptr<ScriptedInstance> instance = std::make_shared<ScriptedInstance>();
    std::shared_ptr<RecordingVoice> voice = std::make_shared<RecordingVoice>();
    std::shared_ptr<RecordingDictation> dictation = std::make_shared<RecordingDictation>();
    std::shared_ptr<ScriptedScreenReader> screen = std::make_shared<ScriptedScreenReader>();
    std::shared_ptr<RecordingHud> hud = std::make_shared<RecordingHud>();
    std::shared_ptr<RecordingProposals> proposals = std::make_shared<RecordingProposals>();
    std::shared_ptr<RecordingBackground> background = std::make_shared<RecordingBackground>();
    ActionPluginFactory::Make plugins; // the application's own when empty
    // Swaps recording services for live ones before the coordinator is made.
    std::function<void(CoordinatorServices &)> replaceServices;
    // Declared before `auth` and `coordinator`, so the shared override is already in place when
    // they are made and is still there when they are destroyed.
    RecordingMirror mirror;
    std::unique_ptr<AuthCore> auth;
    // Null until make() has run. Declared after `auth`, which it refers to.
    std::unique_ptr<AppCoordinator> coordinator;
};

} // namespace quillstead::test
