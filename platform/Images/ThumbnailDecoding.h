#pragma once

#include "core/Services/Images/ThumbnailDecoder.h"

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <optional>

class QImageReader;

namespace quillstead::ThumbnailDecoder {

// A decoded, display-ready bitmap and the full image's pixel size as the viewer sees it
// (orientation applied), or the bitmap's own size when the file does not tell.
struct Thumbnail
{
    QImage image;
    QSizeF naturalSize;

    // Width × height × 4, at least 1.
    qint64 byteCost() const { return std::max<qint64>(qint64(image.width()) * image.height() * 4, 1); }
};

// Decodes at most maxPixelSize (clamped to 1 … 4096) on the longer side: the reader scales while it
// decodes, the full image is never decoded first. Nothing when the bytes are no image, or when the
// reader's allocation limit refuses it (a header claiming enormous dimensions).
std::optional<Thumbnail> decode(const QString &path, int maxPixelSize);
std::optional<Thumbnail> decodeData(const QByteArray &data, int maxPixelSize);
std::optional<Thumbnail> decode(QImageReader &reader, int maxPixelSize);

// The stored size with width and height swapped for the orientations that turn by a quarter; none
// when the reader cannot tell a positive size.
std::optional<QSizeF> naturalPixelSize(QImageReader &reader);

// False only for 32-bit premultiplied (or opaque) RGB pixels with a known colour space.
bool needsDisplayConversion(const QImage &image);
// Premultiplied 32-bit pixels in Display P3 for wide-gamut sources, sRGB otherwise (an image without
// a colour space is taken as sRGB).
QImage convertedForDisplay(QImage image);

} // namespace quillstead::ThumbnailDecoder
