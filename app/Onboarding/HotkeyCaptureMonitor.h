#pragma once

#include "app/Services/Voice/HotkeyKeys.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QKeyEvent;

namespace quillstead {

class HotkeyService;
class NativeKeyMap;

// The press-your-key capture: an application event filter, installed only while a capture is open,
// that turns the application's key events into proposed hot keys or refusals. Keys are named
// from the event's native scan code through the layout. Key presses are swallowed (they never reach
// a text field, button or shortcut); modifier changes pass on; auto-repeats are dropped. While open,
// the hot-key service leaves its keys alone, so a bound key reaches the capture and starts no turn.
// Main thread.
class HotkeyCaptureMonitor : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(const HotkeyCaptureOutcome &)>;

    // The layout read at the first start and the registered hot-key service (none: no pause, no
    // trial grab).
    explicit HotkeyCaptureMonitor(QObject *parent = nullptr);
    HotkeyCaptureMonitor(std::shared_ptr<const NativeKeyMap> keys, HotkeyService *hotkeys, QObject *parent = nullptr);
    ~HotkeyCaptureMonitor() override;

    // Replaces any open capture (the machine starts afresh) and opens one delivering to `handler`.
    void start(Handler handler);
    // Closes the capture and resets the machine; harmless when none is open.
    void stop();
    bool isOpen() const { return m_open; }
    const HotkeyCaptureMachine &machine() const { return m_machine; }

    // "<label> is taken by another app — pick another."
    static QString takenMessage(const KeyChord &chord);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Whether the event is swallowed.
    bool handleKey(QKeyEvent &event);
    // A key another application holds is refused once the trial grab is answered.
    void deliver(HotkeyCaptureOutcome outcome);
    void handOver(const HotkeyCaptureOutcome &outcome);
    // A key that is not a modifier, or that the layout makes a level shift, went down.
    HotkeyCaptureOutcome keyPressed(std::optional<Keysym> key, KeyModifiers modifiers, bool typesText);

    std::shared_ptr<const NativeKeyMap> m_keys;
    QPointer<HotkeyService> m_hotkeys;
    bool m_useRegisteredService;
    Handler m_handler;
    HotkeyCaptureMachine m_machine;
    bool m_open = false;
    quint64 m_captureNumber = 0; // each start: a trial answered late finds whether its capture is still open
    bool m_pausedService = false;
    // The key event last fed to the machine: a modifier change passes on and is filtered again at
    // every widget it propagates to.
    struct Seen
    {
        const QEvent *event = nullptr;
        int type = 0;
        quint32 scanCode = 0;
        quint64 timestamp = 0;
        bool operator==(const Seen &) const = default;
    };
    Seen m_lastModifierEvent;
};

} // namespace quillstead
