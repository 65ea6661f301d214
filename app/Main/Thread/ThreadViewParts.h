#pragma once

#include "ui/ThumbnailImage.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QWidget>

class QLabel;

namespace quillstead {

// A plain-text label in a font and colour, named for tests.
QLabel *styledLabel(const QString &text, const QFont &font, const QColor &colour, QWidget *parent, const QString &name);

struct DecodedImage
{
    QImage image;
    QSize natural; // the file's own size; invalid when unknown
};
// Decodes an image file on the thread pool, scaled down so that its longer side is at most maxPixels.
QCoro::Task<DecodedImage> decodeImage(QString path, int maxPixels);
// The same for an image's bytes in memory.
QCoro::Task<DecodedImage> decodeImageData(QByteArray data, int maxPixels);
// decodeImage as a thumbnail loader: nothing when the file does not decode. Stands in where the
// embedder passes no loader of its own.
QCoro::Task<std::optional<Thumbnail>> decodeThumbnail(QString path, int maxPixelSize);

} // namespace quillstead
