#pragma once

#include "platform/Input/KeyChord.h"

#include <QObject>

#include <array>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace quillstead {

class Clock;
class GlobalKeySource;

namespace HudCancelPolicy {
// The modifiers Escape is grabbed under, in order: none, Super, Alt, Ctrl, Shift.
inline constexpr std::array<KeyModifiers, 5> escapeModifierMasks{
    KeyModifiers{}, KeyModifiers{KeyModifiers::super}, KeyModifiers{KeyModifiers::alt},
    KeyModifiers{KeyModifiers::control}, KeyModifiers{KeyModifiers::shift}};
} // namespace HudCancelPolicy

// One Escape press can arrive by both paths: the first report is taken and any report within
// 0.25 s after it is dropped.
struct EscapeCancelArbiter
{
    static constexpr double window = 0.25;
    std::optional<double> lastAcceptedAt; // seconds on the monotonic clock
};

// Escape cancels the voice panel's current stage from any application while armed: Escape is
// grabbed under five modifier masks and, as a second path, watched on its way down. Super+Alt+Escape
// never cancels. Lives on the main thread; the panel's controller arms and disarms it.
class EscapeHotkey : public QObject
{
    Q_OBJECT
public:
    // "QSXC": stamped into every Escape grab's id.
    static constexpr quint32 signature = (quint32('Q') << 24) | (quint32('S') << 16) | (quint32('X') << 8) | 'C';
    static constexpr Keysym escapeKeyCode = XKB_KEY_Escape;

    enum class DeliveryPath { carbonHotKey, eventMonitor };

    EscapeHotkey(GlobalKeySource &keys, Clock &clock, QObject *parent = nullptr);
    ~EscapeHotkey() override;

    // Called for each accepted Escape; whether something was cancelled.
    std::function<bool()> onPress;

    // Arms Escape at once; the grabs are answered later (when the display refuses every one, the
    // monitor alone serves). Arming again while armed changes nothing.
    void registerKey();
    void unregisterKey();
    bool isRegistered() const { return m_isRegistered; }

private:
    void installEventMonitors();
    void removeEventMonitors();
    void handleGrabAnswer(quint32 owner, quint32 id, int status);
    bool deliver(DeliveryPath path);

    GlobalKeySource &m_keys;
    Clock &m_clock;
    std::vector<quint32> m_hotKeyRefs; // every id asked for, answered or not
    std::set<quint32> m_unanswered;
    bool m_didGrabAnyMask = false;
    bool m_monitorsInstalled = false;
    EscapeCancelArbiter m_arbiter;
    bool m_isRegistered = false;
};

} // namespace quillstead
