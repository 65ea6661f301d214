/*
 * Paints the brand icon in a fixed square, over a shifted copy in the shadow colour when elevated;
 * the two drawings differ in tint, so each has its own cache and neither pushes the other out.
 */
#include "ui/BrandMark.h"

#include <QPainter>

#include <cmath>

namespace quillstead {

BrandMark::BrandMark(qreal size, bool showAccentDot, bool elevated, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
    , m_showAccentDot(showAccentDot)
    , m_elevated(elevated)
{
    // Rounded up so that a fractional size is not cut off: 22.5 gives a side of 23.
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
}

BrandMark::Shadow BrandMark::shadowFor(qreal size, bool elevated)
{
    // Not elevated means alpha 0, which paintEvent() takes as no shadow. Elevated at size 100, the
    // shadow lies 1.2 lower.
    return {QColor::fromRgbF(0, 0, 0, elevated ? 0.16f : 0.0f), 0.04 * size, QPointF(0, 0.012 * size)};
}

QSize BrandMark::sizeHint() const
{
    return size();
}

void BrandMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    const QSizeF box(m_size, m_size);
    const Shadow shadow = shadowFor(m_size, m_elevated);
    if (shadow.colour.alpha() > 0) {
        // A widget paints only inside itself, so the shadow is the mark's shape shifted down in the shadow colour.
        painter.drawImage(shadow.offset, m_shadowImage.image(QStringLiteral("BrandIcon"), box, ratio, shadow.colour));
    }
    painter.drawImage(QPointF(0, 0), m_markImage.image(QStringLiteral("BrandIcon"), box, ratio));
}

} // namespace quillstead
