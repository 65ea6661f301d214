#pragma once

#include "app/Coordinator/CoordinatorServices.h"
#include "app/HUD/HudPanel.h"
#include "app/HUD/HudState.h"
#include "app/HUD/HudTranscriptLayout.h"
#include "core/Services/Diagnostics/ClientLogEvents.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <optional>

class QScreen;
class QWindow;

namespace quillstead {

class Clock;
class DictationSettings;
class EscapeHotkey;
class HotkeyBinding;
class HudPanel;
class HudView;

// Owner of the voice panel and the coordinator's only way in: the state, the panel that hosts the
// view, and the listeners that keep the panel's size, click-through and Escape grab in step with the
// state. The panel is built on the first entry point and then only shown and hidden. Main thread.
class HudController final : public QObject, public HudService
{
    Q_OBJECT
public:
    static constexpr int panelWidth = 580;
    static constexpr int baseHeight = 96;
    static constexpr int dictationHeight = 138;
    static constexpr int approvalHeight = 168;
    static constexpr int bottomMargin = 36;
    static constexpr std::chrono::milliseconds focusHandBackStep{20};
    static constexpr std::chrono::milliseconds focusHandBackSettle{200};
    static inline const QString captureErrorText = QStringLiteral("Something went wrong — try again");

    struct Dependencies
    {
        Clock *clock = nullptr;                 // Clock::shared()
        EscapeHotkey *escape = nullptr;         // required
        DictationSettings *dictation = nullptr; // DictationSettings::shared()
        HotkeyBinding *binding = nullptr;       // HotkeyBinding::shared()
        // The screen the panel goes on: the active window's, else the primary one.
        std::function<QScreen *()> screen;
        // Records an error the panel shows in the client log under "hud".
        std::function<void(const QString &event, const std::optional<ClientLogContext> &context)> recordError;
        // Brings the main window forward after a routed result.
        std::function<void()> openMain;
        // The window of this application that has the keyboard focus: QGuiApplication::focusWindow().
        std::function<QWindow *()> focusWindow;
        // Whether the desktop blends translucent windows now: WindowCompositing's answer.
        std::function<bool()> blendsTranslucentWindows;
        // Whether the accessibility bus names the element that has the keyboard focus (a field, a
        // password field): asked while the focus goes back to the window dictation types into. None:
        // the whole settle is waited out.
        std::function<QCoro::Task<bool>()> focusedElementKnown;
    };

    explicit HudController(Dependencies dependencies, QObject *parent = nullptr);
    ~HudController() override;

    HudState &state() { return m_state; }
    const HudState &state() const { return m_state; }
    // None until the first entry point.
    HudPanel *panel() const { return m_panel; }
    HudView *view() const { return m_view; }

    // --- HudService
    void hide() override;
    QCoro::Task<void> handBackFocus() override;
    void showCancelled(const QString &text) override;
    void setProcessingWaking(bool waking) override { m_state.setProcessingWaking(waking); }
    void showListening() override;
    void showDictationListening(bool revising) override;
    void showProcessing(const QString &transcript, bool awaitingTranscription) override;
    void showDictationTranscribing() override;
    void showDictationCleaning() override;
    void showDictationRevising() override;
    void showDictationInserted(const QString &text) override;
    void showDictationCopied(const QString &text) override;
    void showDictationAXLost(const QString &text, bool needsRelaunch) override;
    void showRouted(const QString &recipient, const QString &channel, const QString &summary) override;
    void showError(const QString &message, bool brief) override;
    void showCaptureError(CaptureFailureCause cause, bool brief) override;
    void showApproval(const HudApprovalRequest &request) override;
    void updateTranscript(const QString &text) override;
    void updateMicName(const std::optional<QString> &name) override;
    HudMode mode() const override { return m_state.mode(); }
    QString transcript() const override { return m_state.transcript(); }
    void setTranscript(const QString &text) override { m_state.setTranscript(text); }
    void setLevel(float level) override { m_state.setLevel(level); }
    void setWarmingUp(bool warmingUp) override { m_state.setWarmingUp(warmingUp); }
    void setApprovalProgress(double progress) override { m_state.setApprovalProgress(progress); }

    // What an Escape press does in the current stage; true when the press was used.
    bool handleEscape();

    // The approval panel's height for a measured content height on a screen of that available height
    // (none: no screen).
    static int approvalPanelHeight(qreal contentHeight, std::optional<int> screenAvailableHeight);

private:
    void ensurePanel();
    void present();
    void applyTranscriptLayout();
    void resizeForApprovalContent(qreal height);
    void setContentSize(int height);
    void baseSizeCheck();
    void showDictationProcessing(const QString &label);
    void onModeChanged();
    void fitShape();

    HudState m_state;
    Dependencies m_deps;
    QPointer<HudPanel> m_panel; // top level, deleted with the controller
    HudView *m_view = nullptr;  // parent: the panel
    std::optional<bool> m_lastHidden;
};

} // namespace quillstead
