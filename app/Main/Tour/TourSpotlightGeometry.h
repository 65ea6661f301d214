#pragma once

#include "app/Main/Tour/TourModel.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace quillstead::TourSpotlightGeometry {

// How far inside the overlay's edges the outline stays: half the widest glow it pulses to.
inline constexpr qreal outlineInset = 6;

// The cut-out around an anchor frame given in the overlay's coordinates: 8 wider on each side,
// 6 taller above and below, and kept outlineInset inside the overlay so its outline shows whole
// around an anchor at the window's edge.
QRectF hole(const QRectF &anchorFrame, const QRectF &overlay);
// The outline's rectangle with the pulse at `on` (0 to 1): the hole grown by up to 4 %, never past
// outlineInset from the overlay's edges.
QRectF ring(const QRectF &hole, qreal on, const QRectF &overlay);
// The cut-out's corner radius: the step's corner, or half the hole's height (a capsule).
qreal radius(const QRectF &hole, std::optional<double> corner);

// The callout's centre: 18 from the hole on the placement's side, kept 12 from the overlay's sides
// and 8 from its top and bottom as far as the assumed size (width, twice halfHeight) goes.
QPointF calloutPosition(const QRectF &hole, const QSizeF &overlay, TourCalloutPlacement placement, qreal width,
                        qreal halfHeight);

} // namespace quillstead::TourSpotlightGeometry
