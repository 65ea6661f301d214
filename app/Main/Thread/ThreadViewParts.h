#pragma once

#include "ui/ThumbnailImage.h"

#include <QCoro/QCoroTask>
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

// Decodes an image file on the thread pool through the shared thumbnail decoder, its longer side at
// most maxPixelSize; nothing when the file does not decode. Stands in where the embedder passes no
// loader of its own.
QCoro::Task<std::optional<Thumbnail>> decodeThumbnail(QString path, int maxPixelSize);
// The same for an image's bytes in memory.
QCoro::Task<std::optional<Thumbnail>> decodeThumbnailData(QByteArray data, int maxPixelSize);

} // namespace quillstead
