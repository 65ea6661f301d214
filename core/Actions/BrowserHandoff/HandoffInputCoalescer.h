#pragma once

// Local input of the hand-off card turned into input events of the remote page, with their number
// kept down: typing gathered into text events, drag moves and wheel steps throttled, wheel deltas
// summed, and pending text sent ahead of a later press, key or wheel event so the page sees them in
// the order the user made them. Every call returns the events to send now, in order.

#include "core/Actions/BrowserHandoff/HandoffInputEvent.h"

#include <QList>
#include <QString>
#include <QVarLengthArray>

#include <limits>
#include <optional>
#include <utility>

namespace quillstead {

// Text to type, or the name of an allowed key or chord.
struct HandoffKeyIntent
{
    enum class Kind { text, key };
    Kind kind = Kind::text;
    QString value;

    static HandoffKeyIntent text(QString value) { return {Kind::text, std::move(value)}; }
    static HandoffKeyIntent key(QString value) { return {Kind::key, std::move(value)}; }
    bool operator==(const HandoffKeyIntent &) const = default;
};

namespace BrowserHandoffKeyMap {

// Mac virtual key codes of the special keys and the remote key each one is.
std::optional<QString> specialKeyName(quint16 keyCode);
// The keys that form a Shift chord.
bool isShiftChordKey(const QString &name);

// One key press: its code, its characters with and without modifiers, and the four modifiers.
std::optional<HandoffKeyIntent> map(quint16 keyCode, const std::optional<QString> &characters,
                                    const std::optional<QString> &charactersIgnoringModifiers, bool command,
                                    bool control, bool option, bool shift);

// Not empty, and no scalar below U+0020, U+007F or in U+F700 to U+F8FF.
bool isPrintable(const QString &text);

// The Mac key codes map() reads for Qt's keys (Return/Enter, Tab/Backtab, Backspace, Delete,
// Escape, arrows, Home, End, PageUp, PageDown); 0xFFFF for any other key.
quint16 macKeyCode(int qtKey);
inline constexpr quint16 noKeyCode = 0xFFFF;

} // namespace BrowserHandoffKeyMap

class HandoffInputCoalescer
{
public:
    // Most calls give none, one or two events: those stay off the heap.
    using Events = QVarLengthArray<HandoffInputEvent, 2>;

    static constexpr double moveInterval = 0.25;
    static constexpr double textFlushInterval = 0.08;
    static constexpr double wheelInterval = 0.1;
    static constexpr qsizetype maxTextUnits = 200;

    // Each call appends its events to the caller's list (Events, or the QList a batch is sent in):
    // none is built elsewhere and moved in. The forms below return them instead.
    template <typename Out>
    void typeChars(const QString &text, Out &into);
    template <typename Out>
    void flushText(Out &into);
    template <typename Out>
    void key(const QString &name, Out &into);
    template <typename Out>
    void wheel(double dx, double dy, qint64 x, qint64 y, double at, Out &into);
    template <typename Out>
    void flushWheel(double at, Out &into);
    template <typename Out>
    void pointerDown(qint64 x, qint64 y, const QString &button, double at, Out &into);
    template <typename Out>
    void pointerMove(qint64 x, qint64 y, double at, Out &into);
    template <typename Out>
    void pointerUp(qint64 x, qint64 y, const QString &button, double at, Out &into);

    Events typeChars(const QString &text)
    {
        Events events;
        typeChars(text, events);
        return events;
    }
    Events flushText()
    {
        Events events;
        flushText(events);
        return events;
    }
    Events key(const QString &name)
    {
        Events events;
        key(name, events);
        return events;
    }
    Events wheel(double dx, double dy, qint64 x, qint64 y, double at)
    {
        Events events;
        wheel(dx, dy, x, y, at, events);
        return events;
    }
    Events flushWheel(double at)
    {
        Events events;
        flushWheel(at, events);
        return events;
    }
    Events pointerDown(qint64 x, qint64 y, const QString &button, double at)
    {
        Events events;
        pointerDown(x, y, button, at, events);
        return events;
    }
    Events pointerMove(qint64 x, qint64 y, double at)
    {
        Events events;
        pointerMove(x, y, at, events);
        return events;
    }
    Events pointerUp(qint64 x, qint64 y, const QString &button, double at)
    {
        Events events;
        pointerUp(x, y, button, at, events);
        return events;
    }

    bool isPressed() const { return m_isPressed; }
    const QString &pendingText() const { return m_pendingText; }
    bool hasPendingWheel() const { return m_wheelAcc.has_value(); }
    double lastWheelAt() const { return m_lastWheelAt; }

    // A point of the displayed frame in remote viewport pixels, rounded and clamped into the viewport;
    // (0, 0) for a display without size. Coordinates that are no finite number count as 0.
    static std::pair<qint64, qint64> viewportPoint(double px, double py, double displayedWidth, double displayedHeight,
                                                   qint64 viewportWidth, qint64 viewportHeight);
    // A platform scroll delta as a web wheel delta: negated, times 16 for line steps; 0 when not finite.
    static double webWheelDelta(double scrollingDelta, bool hasPreciseDeltas);

    bool operator==(const HandoffInputCoalescer &) const = default;

private:
    struct WheelSum
    {
        double dx = 0;
        double dy = 0;
        qint64 x = 0;
        qint64 y = 0;
        bool operator==(const WheelSum &) const = default;
    };
    static constexpr double never = -std::numeric_limits<double>::infinity();

    // The pending text's events, appended; the text is then gone.
    template <typename Out>
    void appendPendingText(Out &events);
    // False when the sum gives no event.
    template <typename Out>
    static bool appendWheel(Out &events, const WheelSum &sum);

    bool m_isPressed = false;
    double m_lastMoveAt = never;
    QString m_pendingText;
    std::optional<WheelSum> m_wheelAcc;
    double m_lastWheelAt = never;
};

} // namespace quillstead
