#include "core/Actions/BrowserHandoff/HandoffInputCoalescer.h"

#include <QStringList>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace quillstead {

// ------------------------------------------------------------------------------------------------
// Key map

std::optional<QString> BrowserHandoffKeyMap::specialKeyName(quint16 keyCode)
{
    switch (keyCode) {
    case 36:
    case 76:
        return QStringLiteral("Enter");
    case 48:
        return QStringLiteral("Tab");
    case 51:
        return QStringLiteral("Backspace");
    case 117:
        return QStringLiteral("Delete");
    case 53:
        return QStringLiteral("Escape");
    case 123:
        return QStringLiteral("ArrowLeft");
    case 124:
        return QStringLiteral("ArrowRight");
    case 125:
        return QStringLiteral("ArrowDown");
    case 126:
        return QStringLiteral("ArrowUp");
    case 115:
        return QStringLiteral("Home");
    case 119:
        return QStringLiteral("End");
    case 116:
        return QStringLiteral("PageUp");
    case 121:
        return QStringLiteral("PageDown");
    default:
        return std::nullopt;
    }
}

bool BrowserHandoffKeyMap::isShiftChordKey(const QString &name)
{
    static const QStringList keys{QStringLiteral("Tab"),     QStringLiteral("ArrowLeft"), QStringLiteral("ArrowRight"),
                                  QStringLiteral("ArrowUp"), QStringLiteral("ArrowDown"), QStringLiteral("Home"),
                                  QStringLiteral("End")};
    return keys.contains(name);
}

std::optional<HandoffKeyIntent> BrowserHandoffKeyMap::map(quint16 keyCode, const std::optional<QString> &characters,
                                                          const std::optional<QString> &charactersIgnoringModifiers,
                                                          bool command, bool control, bool option, bool shift)
{
    const std::optional<QString> name = specialKeyName(keyCode);
    if (command || control) {
        if (option || shift)
            return std::nullopt;
        if (name == QLatin1String("Backspace"))
            return HandoffKeyIntent::key(QStringLiteral("Control+Backspace"));
        if (!charactersIgnoringModifiers)
            return std::nullopt;
        const QString lower = charactersIgnoringModifiers->toLower();
        if (lower == QLatin1String("a") || lower == QLatin1String("z"))
            return HandoffKeyIntent::key(QStringLiteral("Control+") + lower);
        return std::nullopt;
    }
    if (name) {
        if (option) {
            if (*name == QLatin1String("Backspace"))
                return HandoffKeyIntent::key(QStringLiteral("Control+Backspace"));
            return std::nullopt;
        }
        if (shift && isShiftChordKey(*name))
            return HandoffKeyIntent::key(QStringLiteral("Shift+") + *name);
        return HandoffKeyIntent::key(*name);
    }
    if (characters && isPrintable(*characters))
        return HandoffKeyIntent::text(*characters);
    return std::nullopt;
}

bool BrowserHandoffKeyMap::isPrintable(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const char32_t scalar : text.toUcs4()) {
        if (scalar < 0x20 || scalar == 0x7F || (scalar >= 0xF700 && scalar <= 0xF8FF))
            return false;
    }
    return true;
}

quint16 BrowserHandoffKeyMap::macKeyCode(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Return:
        return 36;
    case Qt::Key_Enter:
        return 76;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 48;
    case Qt::Key_Backspace:
        return 51;
    case Qt::Key_Delete:
        return 117;
    case Qt::Key_Escape:
        return 53;
    case Qt::Key_Left:
        return 123;
    case Qt::Key_Right:
        return 124;
    case Qt::Key_Down:
        return 125;
    case Qt::Key_Up:
        return 126;
    case Qt::Key_Home:
        return 115;
    case Qt::Key_End:
        return 119;
    case Qt::Key_PageUp:
        return 116;
    case Qt::Key_PageDown:
        return 121;
    default:
        return noKeyCode;
    }
}

// ------------------------------------------------------------------------------------------------
// Coalescer

// Every event is made in the list that takes it, its fields set as it is built: none is built
// elsewhere and moved in.

namespace {

// A text known to fit one event.
template <typename Out>
void appendFittingText(Out &events, const QString &text)
{
    HandoffInputEvent &event = events.emplace_back();
    event.t = QStringLiteral("text");
    event.b64 = HandoffInputEvent::utf8Base64(text);
}

template <typename Out>
void appendText(Out &events, const QString &text)
{
    if (HandoffInputEvent::fitsOneTextEvent(text))
        appendFittingText(events, text);
}

// Fields set in place: the aggregate's parenthesised construction is not portable to every compiler.
// The type is taken by value: a literal moves in, where a copy would be a call into Qt.
template <typename Out>
HandoffInputEvent &appendPointer(Out &events, QString type, qint64 x, qint64 y)
{
    HandoffInputEvent &event = events.emplace_back();
    event.t = std::move(type);
    event.x = x;
    event.y = y;
    return event;
}

} // namespace

template <typename Out>
bool HandoffInputCoalescer::appendWheel(Out &events, const WheelSum &sum)
{
    const std::optional<std::pair<qint64, qint64>> deltas = HandoffInputEvent::wheelDeltas(sum.dx, sum.dy);
    if (!deltas)
        return false;
    HandoffInputEvent &event = events.emplace_back();
    event.t = QStringLiteral("wheel");
    event.x = sum.x;
    event.y = sum.y;
    event.dx = deltas->first;
    event.dy = deltas->second;
    return true;
}

template <typename Out>
void HandoffInputCoalescer::appendPendingText(Out &events)
{
    if (m_pendingText.isEmpty())
        return;
    if (m_pendingText.size() <= maxTextUnits) {
        // At most 200 units are at most 200 characters.
        appendFittingText(events, m_pendingText);
    } else {
        // Chunks of at most 200 units that never split a character; a longer character stands alone.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_pendingText);
        qsizetype chunkStart = 0;
        qsizetype characterStart = 0;
        for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
            if (end - chunkStart > maxTextUnits && characterStart > chunkStart) {
                appendText(events, m_pendingText.mid(chunkStart, characterStart - chunkStart));
                chunkStart = characterStart;
            }
            characterStart = end;
        }
        if (chunkStart < m_pendingText.size())
            appendText(events, m_pendingText.mid(chunkStart));
    }
    m_pendingText = QString();
}

template <typename Out>
void HandoffInputCoalescer::typeChars(const QString &text, Out &into)
{
    if (text.isEmpty())
        return;
    // Most keystrokes are flushed on their own: the first one is shared, not copied. Shared through
    // the inline copy and move rather than Qt's copy assignment, which is a call.
    if (m_pendingText.isEmpty())
        m_pendingText = QString(text);
    else
        m_pendingText += text;
    if (m_pendingText.size() >= maxTextUnits)
        appendPendingText(into);
}

template <typename Out>
void HandoffInputCoalescer::flushText(Out &into)
{
    appendPendingText(into);
}

template <typename Out>
void HandoffInputCoalescer::key(const QString &name, Out &into)
{
    std::optional<HandoffInputEvent> event = HandoffInputEvent::keyEvent(name);
    if (!event)
        return;
    appendPendingText(into);
    into.append(std::move(*event));
}

template <typename Out>
void HandoffInputCoalescer::wheel(double dx, double dy, qint64 x, qint64 y, double at, Out &into)
{
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return;
    if (!m_pendingText.isEmpty())
        appendPendingText(into);
    // A step after a quiet interval with nothing summed goes out as it is.
    if (!m_wheelAcc && !(at - m_lastWheelAt < wheelInterval)) {
        if (appendWheel(into, WheelSum{dx, dy, x, y}))
            m_lastWheelAt = at;
        return;
    }
    if (!m_wheelAcc)
        m_wheelAcc = WheelSum{};
    WheelSum &sum = *m_wheelAcc;
    sum.dx += dx;
    sum.dy += dy;
    sum.x = x;
    sum.y = y;
    if (at - m_lastWheelAt < wheelInterval)
        return;
    // A sum that overflowed to infinity is dropped like one that rounds to nothing.
    if (appendWheel(into, sum))
        m_lastWheelAt = at;
    m_wheelAcc.reset();
}

template <typename Out>
void HandoffInputCoalescer::flushWheel(double at, Out &into)
{
    if (!m_wheelAcc)
        return;
    if (appendWheel(into, *m_wheelAcc))
        m_lastWheelAt = at;
    m_wheelAcc.reset();
}

template <typename Out>
void HandoffInputCoalescer::pointerDown(qint64 x, qint64 y, const QString &button, double at, Out &into)
{
    if (!m_pendingText.isEmpty())
        appendPendingText(into);
    m_isPressed = true;
    m_lastMoveAt = at;
    appendPointer(into, QStringLiteral("down"), x, y).button = button;
}

template <typename Out>
void HandoffInputCoalescer::pointerMove(qint64 x, qint64 y, double at, Out &into)
{
    if (!m_isPressed || !(at - m_lastMoveAt >= moveInterval))
        return;
    m_lastMoveAt = at;
    appendPointer(into, QStringLiteral("move"), x, y);
}

template <typename Out>
void HandoffInputCoalescer::pointerUp(qint64 x, qint64 y, const QString &button, double, Out &into)
{
    m_isPressed = false;
    appendPointer(into, QStringLiteral("up"), x, y).button = button;
}

// The lists the calls append to: the coalescer's own and the one a batch is sent in.
#define QUILLSTEAD_COALESCER_APPENDS_TO(Out)                                                                           \
    template void HandoffInputCoalescer::typeChars(const QString &, Out &);                                            \
    template void HandoffInputCoalescer::flushText(Out &);                                                             \
    template void HandoffInputCoalescer::key(const QString &, Out &);                                                  \
    template void HandoffInputCoalescer::wheel(double, double, qint64, qint64, double, Out &);                         \
    template void HandoffInputCoalescer::flushWheel(double, Out &);                                                    \
    template void HandoffInputCoalescer::pointerDown(qint64, qint64, const QString &, double, Out &);                  \
    template void HandoffInputCoalescer::pointerMove(qint64, qint64, double, Out &);                                   \
    template void HandoffInputCoalescer::pointerUp(qint64, qint64, const QString &, double, Out &);
QUILLSTEAD_COALESCER_APPENDS_TO(HandoffInputCoalescer::Events)
QUILLSTEAD_COALESCER_APPENDS_TO(QList<HandoffInputEvent>)
#undef QUILLSTEAD_COALESCER_APPENDS_TO

std::pair<qint64, qint64> HandoffInputCoalescer::viewportPoint(double px, double py, double displayedWidth,
                                                               double displayedHeight, qint64 viewportWidth,
                                                               qint64 viewportHeight)
{
    if (!(displayedWidth > 0) || !(displayedHeight > 0))
        return {0, 0};
    const auto axis = [](double p, double displayed, qint64 viewport) -> qint64 {
        const qint64 highest = std::max<qint64>(viewport - 1, 0);
        const double scaled = p * (double(viewport) / displayed);
        // Clamped as a double first: no conversion of a value beyond 64 bits, and NaN counts as 0.
        if (!(scaled > 0))
            return 0;
        if (scaled >= double(highest))
            return highest;
        return std::clamp<qint64>(static_cast<qint64>(std::round(scaled)), 0, highest);
    };
    return {axis(px, displayedWidth, viewportWidth), axis(py, displayedHeight, viewportHeight)};
}

double HandoffInputCoalescer::webWheelDelta(double scrollingDelta, bool hasPreciseDeltas)
{
    if (!std::isfinite(scrollingDelta))
        return 0;
    return hasPreciseDeltas ? -scrollingDelta : -scrollingDelta * 16;
}

} // namespace quillstead
