#pragma once

// How much of a colour a widget draws, read from a grab of it: for checks of what a control shows
// (a primary button's fill, a switch's on track), not of the colours it merely holds. Header-only.

#include <QColor>
#include <QImage>
#include <QWidget>

namespace quillstead::test {

// The share, 0 to 1, of `widget`'s grabbed pixels drawn exactly in `colour`.
inline qreal shareDrawnIn(QWidget &widget, const QColor &colour)
{
    const QImage picture = widget.grab().toImage();
    if (picture.isNull())
        return 0;
    qint64 matching = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            matching += (picture.pixel(x, y) | 0xff000000) == colour.rgb();
    }
    return qreal(matching) / (qint64(picture.width()) * picture.height());
}

} // namespace quillstead::test
