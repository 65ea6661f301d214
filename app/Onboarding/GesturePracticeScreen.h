#pragma once

#include "app/Services/Account/GlobalKeysState.h"
#include "core/Services/Async/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace quillstead {

class AppCoordinator;
class Clock;
class GestureKeyboardMap;
class GesturePracticeHost;
class HoldKeycap;
class OnbCallout;
class HotkeyBinding;
class KeyChangePanel;
class MicCheckStrip;
class MicLiveLevel;
class MicrophoneStore;
class ModifierHoldTracker;
class NativeKeyMap;
class NotificationHub;
class OnboardingCoordinator;
class OnbWindow;
class PermissionsService;
class WaveformBars;

// The onboarding step that teaches hold-to-talk with the user's real keys. Phase 1 ("Ask Ondi."):
// hold the assistant key, speak, let go; the coordinator's practice turn hands back the transcript,
// shown in a mock of the voice panel, and nothing is sent. Phase 2 ("Dictation."): hold the
// dictation key and dictate into the note field. A dictation-only account sees phase 2 alone. The
// phase is saved per account; after 15 s in a phase without success "Having trouble? Skip for now"
// appears. Shown: the practice turn is armed in phase 1; hidden: disarmed, trackers stopped.
class AskOndiScreen : public QWidget
{
    Q_OBJECT
public:
    struct Services
    {
        GesturePracticeHost *host = nullptr;
        HotkeyBinding *binding = nullptr;
        NotificationHub *hub = nullptr;
        Clock *clock = nullptr;
        MicrophoneStore *microphones = nullptr;
        MicLiveLevel *live = nullptr;
        std::shared_ptr<const NativeKeyMap> keys; // none: this display's layout
        // Whose global-key state the note under the subtitle follows; none: no note.
        const PermissionsService *permissions = nullptr;
    };

    static constexpr int stuckLimitSeconds = 15;
    static constexpr int stepNumber = 4;

    explicit AskOndiScreen(Services services, QWidget *parent = nullptr);
    ~AskOndiScreen() override;

    // The window chrome's step count and title.
    int stepCount() const;
    QString title() const;

    int phase() const { return m_phase; }
    int stuckSeconds() const { return m_stuckSeconds; }
    bool askDone() const;
    bool dictDone() const;
    bool showsEscape() const;
    // The desktop serves no hotkey at all (refused, none, none assigned): this practice can't be done.
    bool noKeyReaches() const;
    bool keyPanelShown() const { return m_keyPanel != nullptr; }
    ModifierHoldTracker &askTracker() { return *m_askTracker; }
    ModifierHoldTracker &dictTracker() { return *m_dictTracker; }

    QString headlineText() const;
    QString subtitleText() const;
    QString cardLabel() const;
    QString statusText() const;
    // Under the subtitle while the desktop does not pass the hot keys on: why the hold may not answer.
    void setGlobalKeys(const GlobalKeysState &state);
    OnbCallout *keysNote() const { return m_keysNote; }

    void enterPhase1();
    void enterPhase2();
    void toggleKeyPanel();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void choosePhase();
    void startStuckClock();
    void stopStuckClock();
    void tickStuck();
    void closeKeyPanel();
    // Closes an open panel; in the dictation phase the note takes the focus again.
    void dismissKeyPanel();
    void advance();
    void refresh();
    QWidget *buildCard();
    QWidget *buildFooter();
    static QCoro::Task<void> stuckLoop(QPointer<AskOndiScreen> self, Clock &clock, CancellationToken token);

    Services m_services;
    int m_phase = 1;
    int m_stuckSeconds = 0;
    std::unique_ptr<CancellationSource> m_stuckTimer;
    std::unique_ptr<ModifierHoldTracker> m_askTracker;
    std::unique_ptr<ModifierHoldTracker> m_dictTracker;

    QVBoxLayout *m_column = nullptr;
    QLabel *m_headline = nullptr;
    QLabel *m_subtitle = nullptr;
    OnbCallout *m_keysNote = nullptr;
    GlobalKeysState m_globalKeys;
    GestureKeyboardMap *m_map = nullptr;
    QLabel *m_cardLabel = nullptr;
    QLabel *m_sentence = nullptr;
    HoldKeycap *m_keycap = nullptr;
    QStackedWidget *m_cardRow = nullptr;
    QLabel *m_askStatus = nullptr;
    QLabel *m_transcript = nullptr;
    QPlainTextEdit *m_note = nullptr;
    QLabel *m_dictStatus = nullptr;
    MicCheckStrip *m_micStrip = nullptr;
    KeyChangePanel *m_keyPanel = nullptr;
    OnbWindow *m_window = nullptr;
    WaveformBars *m_askBars = nullptr;
    WaveformBars *m_dictBars = nullptr;
    QPushButton *m_changeKey = nullptr;
    QPushButton *m_skip = nullptr;
    bool m_skipOffered = false; // said once as it appears
    QPushButton *m_backToAsk = nullptr;
    QPushButton *m_continue = nullptr;
    QPushButton *m_next = nullptr;
};

// The practice screen as the onboarding container makes it: the flow's and the application's
// coordinators, the shared hot keys, the registered speech stack's microphones and level (a quiet
// stand-in without one) and this display's layout.
QWidget *makeGesturePracticeScreen(OnboardingCoordinator &onboarding, AppCoordinator &app);

} // namespace quillstead
