/*
 * Turns an image file or bytes in memory into a bitmap of bounded size in a pixel format and
 * colour space ready for display. The path and byte entry points each wrap their input in a
 * QImageReader and share the decode overload that takes one. That overload reads the size first,
 * because the scaling request must reach the reader before read(), and passes the pixels through
 * convertedForDisplay last.
 */
#include "platform/Images/ThumbnailDecoding.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>

#include <utility>

namespace quillstead::ThumbnailDecoder {

std::optional<QSizeF> naturalPixelSize(QImageReader &reader)
{
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.width() <= 0 || stored.height() <= 0)
        return std::nullopt;
    // The flag is a bit shared by all four quarter-turn orientations, mirrored ones included, so a
    // stored 4000×3000 turned by 270° also gives 3000×4000.
    if (reader.transformation().testFlag(QImageIOHandler::TransformationRotate90))
        return QSizeF(stored.height(), stored.width());
    return QSizeF(stored);
}

std::optional<Thumbnail> decode(QImageReader &reader, int maxPixelSize)
{
    const int bound = clampedPixelSize(maxPixelSize);
    reader.setAutoTransform(true);
    const std::optional<QSizeF> natural = naturalPixelSize(reader);
    const QSize stored = reader.size();
    const bool sizeKnown = natural.has_value();
    // The scaled size is in stored orientation, since the reader turns the image after scaling.
    // With a bound of 256, 4000×3000 becomes 256×192; 10000×10 would round to 256×0, so each side
    // is kept at 1 or more. Smaller images are not enlarged.
    if (sizeKnown && std::max(stored.width(), stored.height()) > bound)
        reader.setScaledSize(stored.scaled(bound, bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // Only a reader that could not tell the size beforehand hands over more than asked for.
    if (!sizeKnown && std::max(image.width(), image.height()) > bound)
        image = image.scaled(bound, bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image = convertedForDisplay(std::move(image));
    // Taken before the image is moved from below.
    const QSizeF naturalSize = natural.value_or(QSizeF(image.size()));
    return Thumbnail{std::move(image), naturalSize};
}

std::optional<Thumbnail> decode(const QString &path, int maxPixelSize)
{
    QImageReader reader(path);
    return decode(reader, maxPixelSize);
}

std::optional<Thumbnail> decodeData(const QByteArray &data, int maxPixelSize)
{
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The reader only borrows the buffer, which therefore has to outlive it.
    QImageReader reader(&buffer);
    return decode(reader, maxPixelSize);
}

bool needsDisplayConversion(const QImage &image)
{
    const bool displayFormat
        = image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_RGB32;
    return !(displayFormat && image.colorSpace().isValid());
}

QImage convertedForDisplay(QImage image)
{
    if (!needsDisplayConversion(image) || image.width() == 0 || image.height() == 0)
        return image;
    const QColorSpace source = image.colorSpace();
    const bool wideGamut = source.isValid() && source.primaries() != QColorSpace::Primaries::SRgb;
    const QColorSpace target(wideGamut ? QColorSpace::DisplayP3 : QColorSpace::SRgb);
    // Most decoded frames lack only the label. Set on this copy, which a caller that moves its
    // image in owns alone, it copies no pixels: on a shared one Qt would copy them all first.
    if (!source.isValid() && image.format() == QImage::Format_RGB32) {
        image.setColorSpace(target);
        return image;
    }
    QImage converted = image;
    // Labelling leaves the pixel values alone; only a known, different source space needs them
    // recalculated.
    if (!source.isValid())
        converted.setColorSpace(target);
    else if (source != target)
        converted.convertToColorSpace(target);
    if (converted.format() != QImage::Format_RGB32)
        converted.convertTo(QImage::Format_ARGB32_Premultiplied);
    // A failed conversion yields a null image; the unconverted one is returned instead.
    return converted.isNull() ? image : converted;
}

} // namespace quillstead::ThumbnailDecoder
