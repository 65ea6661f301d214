#pragma once

#include <QColor>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QWidget>

class QLabel;

namespace quillstead {

// A widget on a rounded ground with an optional 1-point border: chips, cards, code and quote frames.
class RoundedPanel : public QWidget
{
public:
    RoundedPanel(qreal radius, QColor fill, QColor stroke, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_radius;
    QColor m_fill;
    QColor m_stroke;
};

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
