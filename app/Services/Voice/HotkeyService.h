#pragma once

#include "app/Services/Voice/HotkeyKeys.h"
#include "core/Services/Async/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quillstead {

class Clock;
class GlobalKeySource;
class HotkeyBinding;
class NotificationHub;

// Turns the two bindings of HotkeyBinding into exactly one press and one release per hold, wherever
// the keyboard focus is. Modifier-only bindings follow the source's modifier feed, or are grabbed
// once where the source grabs modifier keys; keys and combos are grabbed (a bare key twice: plain
// and with Alt), each described for a desktop that lists them in its settings, and a grab
// serves once the source has answered it (the display may answer late, and nothing waits for it).
// A release can be missed (the family test stays true while the other side's key of that family is
// held; a key-up can be lost), so every hold samples the key once a second and synthesizes the
// missing release; a key that cannot be sampled (the portal's) waits for its release. Grabbed
// holds are announced on the notification hub as grabHoldChanged.
//
// Callbacks run on the main thread; every onPress(mode, altHeld) is followed by exactly one
// onRelease(mode) before any other onPress. Lives on the main thread.
class HotkeyService : public QObject
{
    Q_OBJECT
public:
    // "QSXK": stamped into every grab's id so other owners' grabs pass by.
    static constexpr quint32 grabSignature = (quint32('Q') << 24) | (quint32('S') << 16) | (quint32('X') << 8) | 'K';
    static inline const QString grabHoldChanged = QStringLiteral("Quillstead.hotkey.grabHoldChanged");
    static constexpr double minHoldSeconds = 0.05;
    static constexpr std::chrono::milliseconds heldKeyPollInterval{1000};
    // Trial grabs take ids from here on, which no binding uses.
    static constexpr quint32 firstTrialId = 0x10000;

    HotkeyService(GlobalKeySource &keys, HotkeyBinding &binding, Clock &clock, NotificationHub &hub,
                  QObject *parent = nullptr);
    ~HotkeyService() override;

    // Set before install().
    std::function<void(HotkeyMode mode, bool altHeld)> onPress;
    std::function<void(HotkeyMode mode)> onRelease;
    // A slot the coordinator may fill; this service never calls it.
    std::function<void()> onTapDisabled;

    // Starts the feeds and the grabs; whether this desktop gives global keys. A second call once
    // installed only logs.
    bool install();

    KeyChord encoded(HotkeyMode mode) const;
    std::optional<HotkeyMode> heldMode() const { return m_heldMode; }

    // While a hot-key capture is open the service leaves the keys to it: a hold in progress ends,
    // the grabs are released (so the bound keys reach the capture and start no turn) and the feeds
    // are ignored. The last close grabs again. Captures may nest.
    void beginCapture();
    void endCapture();
    bool captureOpen() const { return m_captures > 0; }
    // Whether another X client holds this key or combo: a trial grab the display refuses, answered
    // when the display has (at once for a modifier key alone, never grabbed, and while this desktop
    // gives no global keys: false). An answer never comes once this service is gone.
    void heldByAnotherApp(const KeyChord &binding, std::function<void(bool taken)> answer);

private:
    struct GrabEntry
    {
        HotkeyMode mode;
        Keysym keyCode;
        bool altHeld; // the bare key's grab with Alt held
    };
    struct PendingGrab
    {
        GrabEntry entry;
        KeyChord binding;
    };
    struct Trial
    {
        KeyChord binding;
        std::function<void(bool)> answer;
    };
    struct GrabbedHold
    {
        HotkeyMode mode;
        Keysym keyCode;
        quint32 id; // the registration pressed
    };

    void syncGrabs(const KeyChord &assistantKey, const KeyChord &dictationKey);
    void unregisterGrabs();
    // Hands the binding what the desktop says triggers each key (the portal's shortcuts).
    void readDesktopTriggers();
    void handleGrabAnswer(quint32 owner, quint32 id, int status);
    void answerTrial(quint32 id, int status);
    void handleModifierChanged(Keysym key, KeyModifiers held);
    void handleGrab(quint32 owner, quint32 id, bool pressed);
    void beginHold(HotkeyMode mode, std::optional<Keysym> modifierKeyCode);
    void startHeldKeyPoll(HotkeyMode mode, Keysym keyCode);
    void armPoll(HotkeyMode mode, Keysym keyCode, bool grabbed);
    void stopPoll();
    void reconcileHeldKey(HotkeyMode mode, Keysym keyCode, std::optional<bool> physicallyDown);
    void reconcileGrabbedKey(HotkeyMode mode, Keysym keyCode, std::optional<bool> physicallyDown);
    void endHold(HotkeyMode mode, bool synthesized);
    void postGrabHold(HotkeyMode mode, bool down);

    static QCoro::Task<void> pollLoop(QPointer<HotkeyService> self, Clock &clock, CancellationToken token,
                                      HotkeyMode mode, Keysym keyCode, bool grabbed);

    GlobalKeySource &m_keys;
    HotkeyBinding &m_binding;
    Clock &m_clock;
    NotificationHub &m_hub;

    bool m_installed = false;
    bool m_wired = false;
    std::optional<HotkeyMode> m_heldMode;
    std::optional<qint64> m_pressedAtMs;
    std::unique_ptr<CancellationSource> m_poll;   // the current hold's poll
    std::vector<quint32> m_grabRefs;              // every id asked for, answered or not
    std::map<HotkeyMode, quint32> m_describedIds; // each key's registration the desktop names
    std::map<quint32, PendingGrab> m_pendingGrabs;
    std::map<quint32, GrabEntry> m_grabTable; // answered ok: the only grabs a press is taken from
    std::map<quint32, Trial> m_trials;
    quint32 m_nextTrialId = firstTrialId;
    std::optional<GrabbedHold> m_grabbedHold;
    bool m_grabEverSawDown = false;
    std::optional<Keysym> m_heldModifierKeyCode;
    int m_captures = 0;
};

} // namespace quillstead
