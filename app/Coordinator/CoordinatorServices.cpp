#include "app/Coordinator/CoordinatorServices.h"

#include "app/Coordinator/AssembledActionTagPrompt.h"
#include "app/Services/Setup/SetupTasksModel.h"
#include "app/Services/Voice/HotkeyBinding.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QLabel>

namespace quillstead {

// The default for a panel that never takes the keyboard focus, the null one included: the
// co_return makes this a coroutine whose task has nothing to wait for.
QCoro::Task<void> HudService::handBackFocus()
{
    co_return;
}

const QString ActionTagPromptSource::assistantKeyToken = QStringLiteral("{{ASK_HOTKEY}}");

namespace {

// One line per null service and call site, the first time it is reached.
class OnceLog
{
public:
    void say(const char *what)
    {
        if (m_said)
            return;
        // Set before the line is written, so a log handler that came back here would not log it
        // again.
        m_said = true;
        // The text goes through "%s" so that a percent sign in it is never read as a format.
        qCInfo(Log::app, "%s", what);
    }

private:
    // Kept per object, not per process: a second null service logs its own lines again.
    bool m_said = false;
};

// The labels are the bindings' (the desktop's name for a key where it gives one), and follow their changes.
class NullVoiceServices final : public VoiceServices
{
public:
    NullVoiceServices()
    {
        HotkeyBinding &binding = HotkeyBinding::shared();
        // m_context is the receiver, so the connection ends with it and the captured this is not
        // used after the service is gone.
        QObject::connect(&binding, &HotkeyBinding::labelChanged, &m_context, [this, &binding](HotkeyMode mode) {
            // A reference to the member, not a copy, read at each signal: a callback the
            // coordinator sets after construction is still found. A mode other than dictation goes
            // to the assistant's callback.
            const auto &changed
                = mode == HotkeyMode::dictation ? onDictationKeyLabelChanged : onAssistantKeyLabelChanged;
            if (changed)
                changed(binding.label(mode));
        });
    }
    QString assistantKeyLabel() override { return HotkeyBinding::shared().label(HotkeyMode::assistant); }
    QString dictationKeyLabel() override { return HotkeyBinding::shared().label(HotkeyMode::dictation); }
    void wireHotkey() override { m_hotkey.say("wireHotkey: global hot keys not built yet — nothing wired"); }
    void wireWearable() override { m_wearable.say("wireOmi: wearable not built yet — nothing wired"); }
    void discardCapture(TurnSource) override { m_capture.say("voice: recorder not built yet — nothing to discard"); }
    // No device: a capture reports that it could not start, so the turn ends at once.
    void startCapture(TurnSource) override
    {
        m_capture.say("voice: recorder not built yet — nothing recorded");
        // Runs inside startCapture, before it returns, so the caller's state for the turn must be
        // in place before the call. With no callback set, the failure goes unreported.
        if (onStartFailed)
            onStartFailed(CaptureFailureCause::startFailed);
    }
    OwnedRecording stopCapture(TurnSource) override { return {}; }
    float peakLevel() override { return 0; }
    QList<float> liveSamples(TurnSource) override { return {}; }
    bool enginesReady() override { return true; }
    bool neuralEngineUnsupported() override { return true; }
    QString activeComputePath() override { return QStringLiteral("none"); }
    double transcribeBudgetSeconds(double) override { return 0; }
    void warmEngines() override { }
    QCoro::Task<QString> transcribe(QString, CancellationToken) override { co_return QString(); }
    QCoro::Task<QString> transcribeLive(QList<float>, CancellationToken) override { co_return QString(); }
    // Yes, as the interface asks of a detector that cannot answer.
    QCoro::Task<bool> containsSpeech(QList<float>) override { co_return true; }
    bool wearableCapturing() override { return false; }
    void armWearableSilenceTimer() override { }

private:
    OnceLog m_hotkey, m_wearable, m_capture;
    QObject m_context; // ends the two connections with this object
};

// Nothing is in front and nothing can be typed: an insertion lands on the clipboard only in the
// live services, here it is copied nowhere and says so.
class NullDictationServices final : public DictationServices
{
public:
    std::optional<QString> frontApplicationId() override { return std::nullopt; }
    QCoro::Task<std::optional<TextInserter::SurroundingContext>> surroundingContext() override
    {
        co_return std::nullopt;
    }
    QCoro::Task<bool> focusRefusesDictation() override { co_return false; }
    QCoro::Task<TextInsertOutcome> insert(QString) override
    {
        m_insert.say("dictation: text insertion not built yet — nothing typed");
        co_return TextInsertOutcome::copiedAXLost;
    }
    QCoro::Task<bool> replaceLastInsertion(QString, QString) override { co_return false; }
    QCoro::Task<std::optional<TextInserter::FieldSnapshot>> snapshot() override { co_return std::nullopt; }
    DictationFieldProbe probe(const TextInserter::FieldSnapshot &) override
    {
        // Neither lambda captures anything, so the probe holds no reference to the field and can
        // outlive it. The read finds no text, and the other answer is no.
        return {[]() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
                []() -> QCoro::Task<bool> { co_return false; }};
    }
    QCoro::Task<DictationCleanupOutcome> clean(DictationCleanupWire::Request, CancellationToken) override
    {
        // The token is not looked at, since there is no request to abort.
        co_return DictationCleanupOutcome::unavailable();
    }
    QCoro::Task<void> postCorrection(QJsonObject) override { co_return; }
    // The text comes back unchanged with a count of 0: "ask @sam" gives {"ask @sam", 0}.
    QCoro::Task<std::pair<QString, int>> taggedForSlack(QString text) override { co_return std::pair{text, 0}; }

private:
    OnceLog m_insert;
};

class NullHudService final : public HudService
{
public:
    void hide() override { m_log.say("hud: voice panel not built yet — hide ignored"); }
    void showCancelled(const QString &) override { ignored(); }
    // Setters like this one stay silent, while hide and the show calls log; the panel keeps no
    // state, so mode() and transcript() give the same default values whatever was set before.
    void setProcessingWaking(bool) override { }
    void showListening() override { ignored(); }
    void showDictationListening(bool) override { ignored(); }
    void showProcessing(const QString &, bool) override { ignored(); }
    void showDictationTranscribing() override { ignored(); }
    void showDictationCleaning() override { ignored(); }
    void showDictationRevising() override { ignored(); }
    void showDictationInserted(const QString &) override { ignored(); }
    void showDictationCopied(const QString &) override { ignored(); }
    void showDictationAXLost(const QString &, bool) override { ignored(); }
    void showRouted(const QString &, const QString &, const QString &) override { ignored(); }
    void showError(const QString &, bool) override { ignored(); }
    void showCaptureError(CaptureFailureCause, bool) override { ignored(); }
    void showApproval(const HudApprovalRequest &) override { ignored(); }
    void updateTranscript(const QString &) override { }
    void updateMicName(const std::optional<QString> &) override { }
    HudMode mode() const override { return HudMode(); }
    QString transcript() const override { return QString(); }
    void setTranscript(const QString &) override { }
    void setLevel(float) override { }
    void setWarmingUp(bool) override { }
    void setApprovalProgress(double) override { }

private:
    void ignored() { m_log.say("hud: voice panel not built yet — card ignored"); }
    // Shared by hide() and the cards, so one line is logged in all: after a first hide(), a later
    // card adds none.
    OnceLog m_log;
};

class NullContactsServices final : public ContactsServices
{
public:
    void installResolver() override { m_resolver.say("contacts: resolver not built yet — none installed"); }
    void syncContacts() override { m_sync.say("contacts: contacts and tone sync not built yet — skipped"); }
    void kickDirectorySync(const QString &) override
    {
        // One flag covers all providers, which is why the text names the three: kicks for Slack
        // and then Google log a single line.
        m_directory.say("contacts: directory sync not built yet — Slack, Google and Microsoft skipped");
    }

private:
    OnceLog m_resolver, m_sync, m_directory;
};

// Stays out of use when a working service, such as ChatCatchupService, was put into catchup before
// the fill.
class NullCatchupService final : public CatchupService
{
public:
    void startSchedule() override
    {
        m_log.say("catchup: the 900 s Messages scan is not built yet — schedule not started");
    }

private:
    OnceLog m_log;
};

class NullCalendarUploads final : public CalendarUploads
{
public:
    void sync() override { m_log.say("calendar: calendar and reminders uploads not built yet — skipped"); }

private:
    OnceLog m_log;
};

class NullMemoryServices final : public MemoryServices
{
public:
    void refreshDigest(bool) override { m_digest.say("memory: learned-memory digest not built yet — refresh skipped"); }
    void resetDigest() override { m_reset.say("memory: learned-memory digest not built yet — reset skipped"); }
    void startSignupGatherWithoutConsent() override
    {
        m_gather.say("memory: context gather not built yet — sign-up run skipped");
    }

private:
    // One flag per call: many refreshes log one line, and a later reset still logs its own.
    OnceLog m_digest, m_reset, m_gather;
};

class NullSetupServices final : public SetupServices
{
public:
    // Not a stub: the checklist model exists, so this resets the shared one and logs nothing.
    void resetSetupTasks() override { SetupTasksModel::shared().resetForSignOut(); }
    void resetExternalTasks() override { m_external.say("tasks: external tasks not built yet — reset skipped"); }
    void acknowledgeLegalNotice(const QString &, const std::optional<QString> &) override
    {
        m_legal.say("setup: legal notice not built yet — acknowledgement skipped");
    }
    void installMenuBarItem(AppCoordinator &) override
    {
        m_menu.say("menuBar: tray item not built yet — none installed");
    }

private:
    OnceLog m_external, m_legal, m_menu;
};

class NullShellViews final : public ShellViews
{
public:
    QWidget *createMainContent(AppCoordinator &, QWidget *parent) override
    {
        m_main.say("views: main content not built yet — placeholder shown");
        // A new label on every call; only the log line is limited to one. With a null parent, the
        // caller has to delete it.
        auto *label = new QLabel(parent); // parent: the caller's
        label->setObjectName(QStringLiteral("mainPlaceholder"));
        label->setAlignment(Qt::AlignCenter);
        return label;
    }
    QWidget *createDiagnosticsContent(AppCoordinator &, QWidget *parent) override
    {
        m_diagnostics.say("views: diagnostics view not built yet — placeholder shown");
        auto *label = new QLabel(parent); // parent: the caller's
        // The object name tells this placeholder from the main one, as neither is given a text
        // here.
        label->setObjectName(QStringLiteral("diagnosticsPlaceholder"));
        return label;
    }

private:
    OnceLog m_main, m_diagnostics;
};

// Null is named by the caller and Interface is deduced from the member. A Null that does not
// derive from Interface fails to compile, and a member already set keeps its object, so a second
// fill makes nothing new.
template <typename Null, typename Interface>
void fill(std::shared_ptr<Interface> &member)
{
    if (!member)
        member = std::make_shared<Null>();
}

} // namespace

// Changes this object and returns it for chaining, not a copy. The member proposals is left as it
// is, so its user must still test it for null.
CoordinatorServices &CoordinatorServices::withNullsForMissing()
{
    fill<NullVoiceServices>(voice);
    fill<NullDictationServices>(dictation);
    fill<NullScreenContextReader>(screenContext);
    fill<NullHudService>(hud);
    // The real prompt source rather than a null one: it needs no device or panel, only the
    // assembled text.
    fill<AssembledActionTagPrompt>(actionTagPrompt);
    fill<NullContactsServices>(contacts);
    fill<NullCatchupService>(catchup);
    fill<NullCalendarUploads>(calendar);
    fill<NullMemoryServices>(memory);
    fill<NullSetupServices>(setup);
    fill<NullShellViews>(views);
    return *this;
}

} // namespace quillstead
