#pragma once

#include "ui/ThumbnailImage.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QPushButton>
#include <QWidget>

namespace quillstead {

// A push button drawn as a capsule of the soft ground; what stands on it is the subclass's or its
// children's.
class CapsuleButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *event) override;
};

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
