#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QWidget>

namespace quillstead {

// A blurred shadow under a rounded rectangle: `blur` points of soft edge, moved by `offset`.
struct SoftShadowLook
{
    qreal radius = 0;
    int blur = 0;
    QPoint offset;
    QColor colour;

    friend bool operator==(const SoftShadowLook &, const SoftShadowLook &) = default;
};

// The shadow a drop-shadow effect casts under a rounded card, drawn by a sibling beneath the card from a
// small blurred image cut in nine (made once per look and pixel ratio, for every shadow of that look).
// Unlike the effect, the card paints straight to the window, with no off-screen copy of it blurred at
// each of its paints. The shadow follows the
// card's geometry, visibility and stacking, lets the mouse through, and goes with the card.
class SoftShadowUnder final : public QWidget
{
public:
    // The card's parent widget is the shadow's; a card given one later takes its shadow along.
    SoftShadowUnder(QWidget *card, SoftShadowLook look);

    // Where a shadow of `shape` falls: beyond it by the blur on every side, moved by the offset.
    static QRect extent(const QRect &shape, const SoftShadowLook &look);
    // The blurred shape in the shadow's colour, premultiplied: its corners are the corners of a shadow of
    // any shape at least 2 * (radius + blur) a side, and its middle row and column stretch.
    static QImage tiles(const SoftShadowLook &look, qreal pixelRatio);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();

    QWidget *m_card;
    SoftShadowLook m_look;
    QImage m_tiles;
    QColor m_middle;
};

} // namespace quillstead
