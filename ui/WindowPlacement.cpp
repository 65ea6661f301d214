/*
 * Computes a window's opening rectangle by centring it on an anchor, then limiting its size and
 * position to an area; an empty area skips both limits.
 */
#include "ui/WindowPlacement.h"

#include <algorithm>

namespace quillstead::WindowPlacement {

QRect centredWithin(const QRect &anchor, QSize size, const QRect &area)
{
    if (area.isEmpty())
        return QRect((anchor.isEmpty() ? QPoint() : anchor.center()) - QPoint(size.width() / 2, size.height() / 2),
                     size);
    const QSize fitted = size.boundedTo(area.size());
    const QPoint centre = anchor.isEmpty() ? area.center() : anchor.center();
    QRect placed(centre - QPoint(fitted.width() / 2, fitted.height() / 2), fitted);
    // QRect::right() is left + width - 1, hence the + 1: in an area from 0 to 999, a 400 px window
    // can start at 600 at most. The earlier shrinking keeps clamp's upper bound from falling below
    // its lower one.
    placed.moveLeft(std::clamp(placed.left(), area.left(), area.right() - placed.width() + 1));
    placed.moveTop(std::clamp(placed.top(), area.top(), area.bottom() - placed.height() + 1));
    return placed;
}

} // namespace quillstead::WindowPlacement
