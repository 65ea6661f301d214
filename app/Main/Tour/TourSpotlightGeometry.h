#pragma once

#include "app/Main/Tour/TourModel.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace quillstead::TourSpotlightGeometry {

// The cut-out around an anchor frame given in the overlay's coordinates: 8 wider on each side,
// 6 taller above and below.
QRectF hole(const QRectF &anchorFrame);
// The cut-out's corner radius: the step's corner, or half the hole's height (a capsule).
qreal radius(const QRectF &hole, std::optional<double> corner);

// The callout's centre: 18 from the hole on the placement's side, kept 12 from the overlay's sides
// and 8 from its top and bottom as far as the assumed size (width, twice halfHeight) goes.
QPointF calloutPosition(const QRectF &hole, const QSizeF &overlay, TourCalloutPlacement placement, qreal width,
                        qreal halfHeight);

} // namespace quillstead::TourSpotlightGeometry
