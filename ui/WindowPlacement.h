#pragma once

#include <QRect>
#include <QSize>

namespace quillstead::WindowPlacement {

// Where a window of `size` opens over `anchor` (another window's frame): centred on it, then moved,
// and shrunk where it is larger, so that it lies whole within `area` (the anchor's screen's available
// geometry). An empty anchor centres the window on the area.
QRect centredWithin(const QRect &anchor, QSize size, const QRect &area);

} // namespace quillstead::WindowPlacement
