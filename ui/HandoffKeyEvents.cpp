/*
 * Turns Qt key and wheel events into arguments for the hand-off key map and coalescer, keeping no
 * state between calls.
 */
#include "ui/HandoffKeyEvents.h"

#include <QKeyEvent>
#include <QWheelEvent>

namespace quillstead::HandoffKeyEvents {

std::optional<HandoffKeyIntent> fromQtKeyEvent(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const QString text = event.text();
    // An event without text passes nullopt, not an empty string.
    std::optional<QString> characters;
    if (!text.isEmpty())
        characters = text;
    // The key without modifiers: a letter key's own letter, whatever Ctrl made of its text.
    std::optional<QString> unmodified;
    // Ctrl+A carries the control character U+0001 as its text, so the letter is taken from the key
    // code: Key_A gives 'a'.
    if (event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z)
        unmodified = QString(QChar(u'a' + (event.key() - Qt::Key_A)));
    else
        unmodified = characters;
    // Backtab is Tab with Shift, whichever way the platform reported it.
    const bool shift = modifiers.testFlag(Qt::ShiftModifier) || event.key() == Qt::Key_Backtab;
    return BrowserHandoffKeyMap::map(BrowserHandoffKeyMap::macKeyCode(event.key()), characters, unmodified,
                                     modifiers.testFlag(Qt::MetaModifier), modifiers.testFlag(Qt::ControlModifier),
                                     modifiers.testFlag(Qt::AltModifier), shift);
}

QPointF webWheelDeltas(const QWheelEvent &event)
{
    // isNull needs both axes to be zero, so a purely horizontal pixel delta still counts as
    // precise.
    const QPoint pixels = event.pixelDelta();
    if (!pixels.isNull())
        return {HandoffInputCoalescer::webWheelDelta(pixels.x(), true),
                HandoffInputCoalescer::webWheelDelta(pixels.y(), true)};
    const QPoint angle = event.angleDelta();
    // Dividing by 120.0 keeps part steps: an angle of 60 gives 0.5, not 0.
    return {HandoffInputCoalescer::webWheelDelta(angle.x() / 120.0, false),
            HandoffInputCoalescer::webWheelDelta(angle.y() / 120.0, false)};
}

} // namespace quillstead::HandoffKeyEvents
