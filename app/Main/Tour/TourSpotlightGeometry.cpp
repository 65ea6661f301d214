#include "app/Main/Tour/TourSpotlightGeometry.h"

#include <algorithm>

namespace quillstead {

QRectF TourSpotlightGeometry::hole(const QRectF &anchorFrame)
{
    return anchorFrame.adjusted(-8, -6, 8, 6);
}

qreal TourSpotlightGeometry::radius(const QRectF &hole, std::optional<double> corner)
{
    return corner ? *corner : hole.height() / 2;
}

QPointF TourSpotlightGeometry::calloutPosition(const QRectF &hole, const QSizeF &overlay,
                                               TourCalloutPlacement placement, qreal width, qreal halfHeight)
{
    const qreal w = width / 2;
    const qreal h = halfHeight;
    qreal x = hole.center().x();
    qreal y = hole.center().y();
    switch (placement) {
    case TourCalloutPlacement::trailing:
        x = hole.right() + 18 + w;
        break;
    case TourCalloutPlacement::above:
        y = hole.top() - 18 - h;
        break;
    case TourCalloutPlacement::below:
        y = hole.bottom() + 18 + h;
        break;
    }
    // Raised to the lowest first, then lowered to the highest: a window too small keeps the lowest.
    const qreal minX = 12 + w;
    const qreal maxX = std::max(overlay.width() - w - 12, minX);
    x = std::min(std::max(x, minX), maxX);
    const qreal minY = h + 8;
    const qreal maxY = std::max(overlay.height() - h - 8, minY);
    y = std::min(std::max(y, minY), maxY);
    return {x, y};
}

} // namespace quillstead
