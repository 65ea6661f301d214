/*
 * Works out the pixel bound for decoding a thumbnail and the size to draw it at, with fallbacks
 * for zero, infinite and not-a-number input.
 */
#include "core/Images/ThumbnailDecoder.h"

#include <algorithm>
#include <cmath>

namespace quillstead::ThumbnailDecoder {

int maxPixelSize(double pointDimension, double scale)
{
    const double factor = scale > 0 && std::isfinite(scale) ? scale : 1.0;
    if (std::isnan(pointDimension) || pointDimension <= 0)
        return 1;
    if (std::isinf(pointDimension))
        return maxPixelCeiling;
    const double pixels = std::ceil(pointDimension * factor);
    // Clamped while still a double, because converting a double outside int's range is undefined.
    // 100.5 points at scale 1.5 give 150.75, so 151.
    return int(std::clamp(pixels, 1.0, double(maxPixelCeiling)));
}

QSizeF displaySize(QSizeF naturalSize, double maxDim)
{
    const double width = naturalSize.width();
    const double height = naturalSize.height();
    if (!(std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0))
        return QSizeF(maxDim, maxDim);
    // An 800 × 400 image in a 200 box takes the smallest of 1, 0.5 and 0.25 and becomes 200 × 100.
    const double scale = std::min({1.0, maxDim / height, maxDim / width});
    return QSizeF(std::round(width * scale), std::round(height * scale));
}

} // namespace quillstead::ThumbnailDecoder
