#pragma once

#include "app/Coordinator/AppCoordinatorTypes.h"
#include "app/Coordinator/HudMode.h"
#include "app/Services/Dictation/DictationCorrectionTracker.h"
#include "app/Services/Dictation/ScreenContextReader.h"
#include "app/Services/Dictation/TextInserter.h"
#include "app/Services/Voice/CaptureFailureCause.h"
#include "app/Services/Voice/HotkeyKeys.h"
#include "core/Chat/Model/ChatWireEnums.h"
#include "core/Services/Async/Cancellation.h"
#include "core/Services/Audio/OwnedRecording.h"
#include "core/Services/Dictation/DictationCleanupWire.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QWidget;

namespace quillstead {

class AppCoordinator;

// The services the coordinator holds whose subsystems are not built yet: only the members the
// coordinator calls. Each null implementation does nothing and logs once, on its first call, that
// it is not built, so a run's log shows what started. Their own work replaces them.

// Hot keys and their label, recorder, transcription, voice-activity detector and wearable: what the
// voice turns ask of the devices and the speech engines. The coordinator sets the callbacks once,
// before any wiring; the services call them on the main thread.
class VoiceServices
{
public:
    virtual ~VoiceServices() = default;
    // The user-facing names of the assistant hot key and of the dictation hot key.
    virtual QString assistantKeyLabel() = 0;
    virtual QString dictationKeyLabel() = 0;
    // Each installs its callbacks once.
    virtual void wireHotkey() = 0;
    virtual void wireWearable() = 0;
    // Stops the capture of that source and deletes what it recorded.
    virtual void discardCapture(TurnSource source) = 0;

    // --- capture
    // A recorder that cannot start reports through onStartFailed.
    virtual void startCapture(TurnSource source) = 0;
    // The finished recording, the caller's to delete (an empty owner when no audio reached it).
    virtual OwnedRecording stopCapture(TurnSource source) = 0;
    // The recorder's peak input level since its start, 0 to 1.
    virtual float peakLevel() = 0;
    // A copy of the live 16 kHz mono samples of that source's capture.
    virtual QList<float> liveSamples(TurnSource source) = 0;

    // --- speech engines
    // The transcriber can take audio and the detector has loaded.
    virtual bool enginesReady() = 0;
    // No accelerator path (always so on this build): the live loop detects speech but never transcribes.
    virtual bool neuralEngineUnsupported() = 0;
    // "cpuOnly", "cpuAndGPU", "neuralEngine", or "none".
    virtual QString activeComputePath() = 0;
    virtual double transcribeBudgetSeconds(double audioSeconds) = 0;
    // The speech model's and the detector's loads, started when voice is first wanted (a key press, a
    // capture, the practice step) and joined by later calls while they run.
    virtual void warmEngines() = 0;
    virtual QCoro::Task<QString> transcribe(QString audioPath, CancellationToken token) = 0;
    virtual QCoro::Task<QString> transcribeLive(QList<float> samples, CancellationToken token) = 0;
    // Never fails: a detector that cannot answer says yes.
    virtual QCoro::Task<bool> containsSpeech(QList<float> samples) = 0;

    // --- wearable
    virtual bool wearableCapturing() = 0;
    virtual void armWearableSilenceTimer() = 0;

    // Set by the coordinator: a new hot-key label (a repeated label changes nothing there).
    std::function<void(const QString &)> onAssistantKeyLabelChanged;
    std::function<void(const QString &)> onDictationKeyLabelChanged;
    // Set by the coordinator before the wiring.
    std::function<void(HotkeyMode mode, bool altHeld)> onHotkeyPress;
    std::function<void(HotkeyMode mode)> onHotkeyRelease;
    std::function<void(float level)> onRecorderLevel;
    std::function<void(CaptureFailureCause cause)> onStartFailed;
    std::function<void(const std::optional<QString> &name)> onInputDevice;
    std::function<void()> onWearablePress;
    std::function<void()> onWearableRelease;
    std::function<void(float level)> onWearableLevel;
};

// Dictation into the application in front: what it is, the focused field, the clean-up and
// correction calls, Slack mention tagging, the screen read. Every accessibility and display call
// runs off the GUI thread.
class DictationServices
{
public:
    virtual ~DictationServices() = default;
    // The application in front now (its X11 class is both its name and its identity); none when
    // nothing or one of our windows is in front.
    virtual std::optional<QString> frontApplicationId() = 0;
    virtual QCoro::Task<std::optional<TextInserter::SurroundingContext>> surroundingContext() = 0;
    // Whether the field in focus refuses dictation (a password field): read when the key goes down,
    // before any panel can take the focus, so that nothing said over it leaves the computer.
    virtual QCoro::Task<bool> focusRefusesDictation() = 0;
    virtual QCoro::Task<TextInsertOutcome> insert(QString text) = 0;
    // A dictation began: what inserts its words gets ready while the person speaks.
    virtual void prepareInsertion() { }
    virtual QCoro::Task<bool> replaceLastInsertion(QString previous, QString replacement) = 0;
    // The focused field after an insertion, and reads of that field for the correction watch.
    virtual QCoro::Task<std::optional<TextInserter::FieldSnapshot>> snapshot() = 0;
    virtual DictationFieldProbe probe(const TextInserter::FieldSnapshot &field) = 0;
    // Never fails: anything but an answer is unavailable; a cancelled token aborts the request.
    virtual QCoro::Task<DictationCleanupOutcome> clean(DictationCleanupWire::Request request, CancellationToken token)
        = 0;
    virtual QCoro::Task<void> postCorrection(QJsonObject body) = 0;
    // The text with Slack mentions tagged and their count; reads the directory off the GUI thread.
    virtual QCoro::Task<std::pair<QString, int>> taggedForSlack(QString text) = 0;
};

// The floating voice panel: the coordinator's only way in. The entry points move the panel's mode;
// the setters write the few values the coordinator owns (level, warming-up flag, hold progress, the
// final dictation text).
class HudService
{
public:
    static constexpr int hiddenWidth = 580;
    static constexpr int hiddenHeight = 96;

    virtual ~HudService() = default;
    // Hides the state and orders the panel out at 580 by 96.
    virtual void hide() = 0;
    virtual void showCancelled(const QString &text) = 0;
    virtual void setProcessingWaking(bool waking) = 0;

    virtual void showListening() = 0;
    virtual void showDictationListening(bool revising) = 0;
    virtual void showProcessing(const QString &transcript, bool awaitingTranscription) = 0;
    virtual void showDictationTranscribing() = 0;
    virtual void showDictationCleaning() = 0;
    virtual void showDictationRevising() = 0;
    virtual void showDictationInserted(const QString &text) = 0;
    virtual void showDictationCopied(const QString &text) = 0;
    virtual void showDictationAXLost(const QString &text, bool needsRelaunch) = 0;
    virtual void showRouted(const QString &recipient, const QString &channel, const QString &summary) = 0;
    virtual void showError(const QString &message, bool brief) = 0;
    virtual void showCaptureError(CaptureFailureCause cause, bool brief) = 0;
    virtual void showApproval(const HudApprovalRequest &request) = 0;
    // A partial transcript while recording; ignored in every other mode.
    virtual void updateTranscript(const QString &text) = 0;
    virtual void updateMicName(const std::optional<QString> &name) = 0;
    // Where the desktop gave the panel the keyboard focus anyway (a Wayland compositor activates every
    // window it maps), orders the panel out and returns once the focus has gone back to the window the
    // person was in, a moment at most: what dictation types goes there. At once where it holds none.
    virtual QCoro::Task<void> handBackFocus();

    virtual HudMode mode() const = 0;
    virtual QString transcript() const = 0;
    virtual void setTranscript(const QString &text) = 0;
    virtual void setLevel(float level) = 0;
    virtual void setWarmingUp(bool warmingUp) = 0;
    virtual void setApprovalProgress(double progress) = 0;

    // Installed by the coordinator; the panel calls them.
    std::function<void()> onCancel;
    std::function<void()> onDiscardProposal;
    std::function<void()> onOpenAccessibilitySettings;
    std::function<void()> onRelaunchForAccessibility;
};

// The action-tag system prompt the chat sends with every turn, before the hot-key label is put in.
class ActionTagPromptSource
{
public:
    // Defined in the source file: an inline QString is initialised at start by every file that includes this.
    // Where the assistant hot key's label goes in the prompt.
    static const QString assistantKeyToken;

    virtual ~ActionTagPromptSource() = default;
    virtual QString systemPrompt() = 0;
};

// What the coordinator asks of the chat's proposal handling; the chat's own when none is given.
class ProposalActions
{
public:
    virtual ~ProposalActions() = default;
    virtual void rejectProposal(const QString &messageId) = 0;
    virtual void recheckPendingPurchaseApprovals() = 0;
};

// Contacts: the recipient resolver, the address-book import with the roster and tone uploads, and
// the live directory syncs.
class ContactsServices
{
public:
    virtual ~ContactsServices() = default;
    virtual void installResolver() = 0;
    virtual void syncContacts() = 0;
    virtual void kickDirectorySync(const QString &provider) = 0;
};

// The Messages catch-up scan (every 900 s).
class CatchupService
{
public:
    virtual ~CatchupService() = default;
    virtual void startSchedule() = 0;
};

// Calendar and reminders uploads and the change observer.
class CalendarUploads
{
public:
    virtual ~CalendarUploads() = default;
    virtual void sync() = 0;
};

// The learned-memory digest and the getting-to-know-you context gather.
class MemoryServices
{
public:
    virtual ~MemoryServices() = default;
    virtual void refreshDigest(bool force) = 0;
    virtual void resetDigest() = 0;
    // The run a first completion starts when the user did not consent to reading accounts.
    virtual void startSignupGatherWithoutConsent() = 0;
};

// The main window's setup checklist, the legal notice, the tasks store and the menu-bar item.
class SetupServices
{
public:
    virtual ~SetupServices() = default;
    virtual void resetSetupTasks() = 0;
    virtual void resetExternalTasks() = 0;
    virtual void acknowledgeLegalNotice(const QString &version, const std::optional<QString> &sub) = 0;
    // Ignores a repeated install.
    virtual void installMenuBarItem(AppCoordinator &coordinator) = 0;
};

// The views the root widget shows that belong to other areas: the main application and the
// diagnostics window's content.
class ShellViews
{
public:
    virtual ~ShellViews() = default;
    virtual QWidget *createMainContent(AppCoordinator &coordinator, QWidget *parent) = 0;
    virtual QWidget *createDiagnosticsContent(AppCoordinator &coordinator, QWidget *parent) = 0;
};

// Everything above; an empty member takes its null implementation (proposals: the chat's).
struct CoordinatorServices
{
    std::shared_ptr<VoiceServices> voice;
    std::shared_ptr<DictationServices> dictation;
    // Reads the window dictated into while the user speaks; the null reads nothing.
    std::shared_ptr<ScreenContextReader> screenContext;
    std::shared_ptr<HudService> hud;
    std::shared_ptr<ActionTagPromptSource> actionTagPrompt;
    std::shared_ptr<ProposalActions> proposals;
    std::shared_ptr<ContactsServices> contacts;
    std::shared_ptr<CatchupService> catchup;
    std::shared_ptr<CalendarUploads> calendar;
    std::shared_ptr<MemoryServices> memory;
    std::shared_ptr<SetupServices> setup;
    std::shared_ptr<ShellViews> views;

    // Fills every empty member with its null implementation.
    CoordinatorServices &withNullsForMissing();
};

// The null font registry (the fonts are registered before the coordinator exists).

} // namespace quillstead
