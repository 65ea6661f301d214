/*
 * Works out thumbnail sizes, a key that identifies one state of a file at one pixel size, and what
 * a load does before and after decoding. Apart from ThumbnailKey::make(), which asks the file
 * system, the results depend only on the arguments.
 */
#include "core/Services/Images/ThumbnailDecoder.h"

#include <QDateTime>
#include <QFileInfo>

#include <cmath>

namespace quillstead {

namespace ThumbnailDecoder {

int maxPixelSize(double pointDimension, double scale)
{
    // An unusable scale counts as 1. A size of 33 points at a scale of 1.5 gives 49.5, rounded up
    // to 50.
    const double factor = scale > 0 && std::isfinite(scale) ? scale : 1.0;
    if (std::isnan(pointDimension) || pointDimension <= 0)
        return 1;
    if (std::isinf(pointDimension))
        return maxPixelCeiling;
    const double pixels = std::ceil(pointDimension * factor);
    return int(std::clamp(pixels, 1.0, double(maxPixelCeiling)));
}

QSizeF displaySize(QSizeF naturalSize, double maxDim)
{
    const double width = naturalSize.width();
    const double height = naturalSize.height();
    if (!(std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0))
        return QSizeF(maxDim, maxDim);
    // The 1.0 prevents enlarging. A 4000 x 3000 image within 200 gives min(1, 0.067, 0.05), so 200
    // x 150.
    const double scale = std::min({1.0, maxDim / height, maxDim / width});
    return QSizeF(std::round(width * scale), std::round(height * scale));
}

} // namespace ThumbnailDecoder

std::optional<ThumbnailKey> ThumbnailKey::make(const QString &path, int maxPixelSize)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isReadable())
        return std::nullopt;
    const QDateTime modified = info.lastModified();
    // A file without a valid modification time gets 0 here, which leaves its size to tell a
    // changed file from the old one.
    return ThumbnailKey{path, modified.isValid() ? double(modified.toMSecsSinceEpoch()) / 1000.0 : 0.0, info.size(),
                        maxPixelSize};
}

size_t qHash(const ThumbnailKey &key, size_t seed)
{
    // +0.0 and -0.0 compare equal, so they must hash alike.
    const double modified = key.modified == 0 ? 0.0 : key.modified;
    return qHashMulti(seed, key.path, modified, key.sizeBytes, key.maxPixelSize);
}

namespace ThumbnailLoadPlan {

Preparation prepare(const std::optional<QString> &loadedPath, const QString &requestedPath)
{
    const bool sameFile = loadedPath && *loadedPath == requestedPath;
    return sameFile ? Preparation{false, false} : Preparation{true, true};
}

Outcome outcome(bool decodeSucceeded, bool hasExistingImage)
{
    if (decodeSucceeded)
        return Outcome::show;
    // A failed decode counts as a failure only when there is no earlier image to keep.
    return hasExistingImage ? Outcome::keepExisting : Outcome::fail;
}

} // namespace ThumbnailLoadPlan

} // namespace quillstead
