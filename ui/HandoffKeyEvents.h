#pragma once

// Qt's key and wheel events in the terms of the hand-off key map and coalescer.

#include "core/Actions/BrowserHandoff/HandoffInputCoalescer.h"

#include <QPointF>

class QKeyEvent;
class QWheelEvent;

namespace quillstead::HandoffKeyEvents {

// The key's code and flags as the key map reads them (Ctrl is control, Meta is command, Alt is
// option), the event's text as its characters, and the map's answer.
std::optional<HandoffKeyIntent> fromQtKeyEvent(const QKeyEvent &event);

// The web wheel deltas (dx, dy) of a wheel event: its pixel delta when it has one (precise), else
// its angle delta in steps of 120 (lines), with Qt's sign.
QPointF webWheelDeltas(const QWheelEvent &event);

} // namespace quillstead::HandoffKeyEvents
