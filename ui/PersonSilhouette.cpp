#include "ui/PersonSilhouette.h"

#include <QPainter>
#include <QPainterPath>

namespace quillstead {

void paintPersonSilhouette(QPainter &painter, const QRectF &circle, const QColor &colour)
{
    const qreal d = std::min(circle.width(), circle.height());
    const QPointF centre = circle.center();
    QPainterPath disc;
    disc.addEllipse(centre, d / 2, d / 2);
    QPainterPath figure;
    figure.addEllipse(QPointF(centre.x(), centre.y() - 0.1 * d), 0.19 * d, 0.19 * d);
    // The shoulders: the top of a wide oval below the head, cut off by the disc's edge.
    figure.addEllipse(QRectF(centre.x() - 0.34 * d, centre.y() + 0.16 * d, 0.68 * d, 0.6 * d));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(figure.intersected(disc));
    painter.restore();
}

} // namespace quillstead
