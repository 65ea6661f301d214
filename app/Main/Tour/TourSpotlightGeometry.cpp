/*
 * Works out where the spotlight and its callout go, as pure functions without state. The padded
 * rectangle from hole is the input to the other three: ring grows it for the pulse, radius rounds
 * it and calloutPosition puts the card beside it. Since calloutPosition gets only the overlay's
 * size, its coordinates start at the overlay's top left corner.
 */
#include "app/Main/Tour/TourSpotlightGeometry.h"

#include <algorithm>

namespace quillstead {

namespace {

QRectF keptInside(const QRectF &rect, const QRectF &overlay)
{
    const QRectF inner = overlay.adjusted(TourSpotlightGeometry::outlineInset, TourSpotlightGeometry::outlineInset,
                                          -TourSpotlightGeometry::outlineInset, -TourSpotlightGeometry::outlineInset);
    // An anchor wholly outside keeps its own frame: nothing sensible lies inside to outline.
    const QRectF kept = rect.intersected(inner);
    return kept.isEmpty() ? rect : kept;
}

} // namespace

QRectF TourSpotlightGeometry::hole(const QRectF &anchorFrame, const QRectF &overlay)
{
    // In an 800 by 600 overlay, a frame at (0, 100) sized 200 by 30 grows to x -8 to 208 and y 94
    // to 136, and its left edge is then pulled in to 6.
    return keptInside(anchorFrame.adjusted(-8, -6, 8, 6), overlay);
}

QRectF TourSpotlightGeometry::ring(const QRectF &hole, qreal on, const QRectF &overlay)
{
    const qreal scale = 1 + 0.04 * on;
    const QRectF grown(hole.center() - QPointF(hole.width() * scale / 2, hole.height() * scale / 2),
                       hole.size() * scale);
    // A hole around an anchor wholly outside is not clipped, so the clipped ring could be smaller
    // than it; uniting the two keeps the ring around the hole.
    return keptInside(grown, overlay).united(hole);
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
    // With width 320 in an overlay 300 wide, minX is 172 and maxX would be 128 but is raised to
    // 172, so x is 172 and the card overruns on the right.
    x = std::min(std::max(x, minX), maxX);
    const qreal minY = h + 8;
    const qreal maxY = std::max(overlay.height() - h - 8, minY);
    y = std::min(std::max(y, minY), maxY);
    return {x, y};
}

} // namespace quillstead
