#pragma once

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

} // namespace quillstead
