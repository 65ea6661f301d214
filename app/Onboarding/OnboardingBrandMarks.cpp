/*
 * Paints three brand marks as vector shapes, so they need no image files and can take any size in
 * points. Each constructor fixes the widget's size and names it for screen readers, and the paint
 * event draws from the stored size. Slack and Microsoft take their geometry from static functions
 * that work without a widget, while Google scales a fixed drawing.
 */
#include "app/Onboarding/OnboardingBrandMarks.h"

#include "ui/RoleAccessible.h"

#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>

namespace quillstead {

namespace {

// Rounds up so that a fractional size is not cut off at the right or bottom: 18.5 gives a 19 × 19
// widget.
QSize markSize(qreal side)
{
    return QSize(int(std::ceil(side)), int(std::ceil(side)));
}

// A mark is a picture of its brand to a screen reader ("Slack logo"), not tiles or a letter to spell.
void nameAsLogo(QWidget &mark, const char *brand)
{
    RoleAccessible::readAs(mark, QAccessible::Graphic);
    mark.setAccessibleName(QStringLiteral("%1 logo").arg(QLatin1StringView(brand)));
}

} // namespace

GoogleGLogo::GoogleGLogo(qreal size, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
{
    setFixedSize(markSize(size));
    nameAsLogo(*this, "Google");
}

void GoogleGLogo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn in an 18 × 18 box: a ring open to the right with the bar into its middle.
    painter.scale(m_size / 18.0, m_size / 18.0);
    const qreal stroke = 3.4;
    // Inset by half the stroke, so the line's outer edge meets the box: 1.7 + 14.6 + 1.7 = 18.
    const QRectF ring(1.7 + 0.0, 1.7, 18 - 3.4, 18 - 3.4);
    struct Arc
    {
        int start; // degrees, counter-clockwise from three o'clock
        int span;
        QColor colour;
    };
    // Each arc starts where the one before ends: 42 + 108 = 150, 150 + 62 = 212, 212 + 100 = 312,
    // 312 + 48 = 360. The 0 to 42 degrees left over are the opening.
    const std::array arcs{Arc{42, 108, QColor(0xEA, 0x43, 0x35)}, Arc{150, 62, QColor(0xFB, 0xBC, 0x05)},
                          Arc{212, 100, QColor(0x34, 0xA8, 0x53)}, Arc{312, 48, QColor(0x42, 0x85, 0xF4)}};
    for (const Arc &arc : arcs) {
        // Flat caps end each arc exactly at its angle; square or round ones would run into the
        // next colour and the opening.
        painter.setPen(QPen(arc.colour, stroke, Qt::SolidLine, Qt::FlatCap));
        // Qt counts arc angles in sixteenths of a degree, so 42 becomes 672.
        painter.drawArc(ring, arc.start * 16, arc.span * 16);
    }
    // Runs from the centre to the right edge, x 9 to 18, and from y 7.3 to 10.7, in the blue of
    // the arc that ends there.
    painter.fillRect(QRectF(9, 9 - stroke / 2, 9 - 1.7 + stroke / 2, stroke), QColor(0x42, 0x85, 0xF4));
}

SlackBrandLogo::SlackBrandLogo(qreal size, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
{
    setFixedSize(markSize(size + 1));
    nameAsLogo(*this, "Slack");
}

QList<QRectF> SlackBrandLogo::tiles(qreal size)
{
    // At size 16 a side is 8, the second tile starts at 9 and ends at 17, hence the extra point in
    // the widget's size.
    const qreal side = size * 0.5;
    return {QRectF(0, 0, side, side), QRectF(side + 1, 0, side, side), QRectF(0, side + 1, side, side),
            QRectF(side + 1, side + 1, side, side)};
}

void SlackBrandLogo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Paired by index with the rectangles of tiles, so both lists must keep the same order and
    // length.
    const std::array colours{QColor(54, 197, 240), QColor(46, 182, 125), QColor(236, 178, 46), QColor(224, 30, 90)};
    const QList<QRectF> rects = tiles(m_size);
    for (qsizetype i = 0; i < rects.size(); ++i) {
        painter.setBrush(colours[size_t(i)]);
        painter.drawRoundedRect(rects[i], 2, 2);
    }
}

MicrosoftBrandLogo::MicrosoftBrandLogo(qreal size, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
{
    setFixedSize(markSize(size));
    nameAsLogo(*this, "Microsoft");
}

QList<QRectF> MicrosoftBrandLogo::squares(qreal size)
{
    // The gap comes out of the size here: at 18 a side is 8, the second square starts at 10 and
    // ends at 18. A size must be above 2 to leave anything to draw.
    const qreal side = (size - 2) * 0.5;
    return {QRectF(0, 0, side, side), QRectF(side + 2, 0, side, side), QRectF(0, side + 2, side, side),
            QRectF(side + 2, side + 2, side, side)};
}

void MicrosoftBrandLogo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const std::array colours{QColor(242, 80, 34), QColor(127, 186, 0), QColor(0, 164, 239), QColor(255, 185, 0)};
    const QList<QRectF> rects = squares(m_size);
    for (qsizetype i = 0; i < rects.size(); ++i)
        painter.fillRect(rects[i], colours[size_t(i)]);
}

} // namespace quillstead
