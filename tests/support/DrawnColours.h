#pragma once

// Which colours a widget draws, read from a picture of it: for checks of what a control or a mark shows
// (a primary button's fill, a switch's on track, a brand's colours), not of the colours it merely holds.
// Header-only.

#include <QColor>
#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <set>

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

// The view drawn on its own over transparency, at the pixel ratio of 1.
inline QImage drawnAlone(QWidget &view)
{
    QImage picture(view.size(), QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    view.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}

// Whether a fully covered pixel of the picture has the colour, each channel within the tolerance.
inline bool draws(const QImage &picture, const QColor &colour, int tolerance = 8)
{
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor seen = picture.pixelColor(x, y);
            if (seen.alpha() == 255 && std::abs(seen.red() - colour.red()) <= tolerance
                && std::abs(seen.green() - colour.green()) <= tolerance
                && std::abs(seen.blue() - colour.blue()) <= tolerance)
                return true;
        }
    }
    return false;
}

// The hues, in 30-degree steps, of the picture's opaque, clearly coloured pixels: one for a letter or
// a tint, one per colour for a many-coloured mark.
inline std::set<int> inkHues(const QImage &picture)
{
    std::set<int> hues;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor seen = picture.pixelColor(x, y);
            if (seen.alpha() == 255 && seen.hsvSaturation() > 120 && seen.value() > 60)
                hues.insert(seen.hsvHue() / 30);
        }
    }
    return hues;
}

} // namespace quillstead::test
