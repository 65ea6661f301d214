#pragma once

// Where a view's text shows, read from a grab of the window it sits in: for layout checks that
// must hold for what is drawn, not for the geometry a widget merely reports. Header-only.

#include <QImage>
#include <QWidget>

namespace quillstead::test {

// The first column, in `root`'s coordinates, with dark ink inside `widget`'s rectangle of `picture`
// (a grab of `root`); -1 when there is none.
inline int inkLeft(const QImage &picture, const QWidget &root, const QWidget &widget)
{
    const QRect area(widget.mapTo(&root, QPoint(0, 0)), widget.size());
    const qreal scale = picture.devicePixelRatio();
    for (int x = int(area.left() * scale); x < int(area.right() * scale); ++x)
        for (int y = int(area.top() * scale); y < int(area.bottom() * scale); ++y)
            if (qGray(picture.pixel(x, y)) < 170)
                return int(x / scale);
    return -1;
}

} // namespace quillstead::test
