#pragma once

#include <QSizeF>

namespace quillstead::ThumbnailDecoder {

inline constexpr int maxPixelCeiling = 4096;

// The pixel bound to decode a thumbnail at: the point length times the screen scale (1 unless it is
// positive and finite), rounded up, clamped to 1 … 4096. A length that is not positive or not a number
// gives 1, an infinite one 4096.
int maxPixelSize(double pointDimension, double scale);

// The natural size shrunk to fit a maxDim × maxDim box (never enlarged), sides rounded half away from
// zero; a maxDim square when either side is not finite and positive.
QSizeF displaySize(QSizeF naturalSize, double maxDim);

} // namespace quillstead::ThumbnailDecoder
