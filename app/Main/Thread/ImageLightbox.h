#pragma once

#include "ui/ThumbnailImage.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QUrl>
#include <QWidget>

class QPushButton;

namespace quillstead {

// The process's request to show an image large: any view calls present(); the one overlay over the
// main window's content shows it.
class ImageLightbox : public QObject
{
    Q_OBJECT
public:
    static ImageLightbox &shared();
    static void present(const QUrl &url) { Q_EMIT shared().presentRequested(url); }

Q_SIGNALS:
    void presentRequested(const QUrl &url);
};

// ThumbnailDecoder's rules in whole pixels, with the lightbox's bound as the default.
namespace LightboxGeometry {

// The natural size scaled down, never up, so that its longer side is at most maxDim; maxDim square
// for a size that is not positive.
QSize displaySize(const QSize &natural, int maxDim = 1600);
// Points times the scale, rounded up, between 1 and 4096.
int maxPixelSize(qreal pointDimension, qreal scale);

} // namespace LightboxGeometry

// A dark overlay over the main window's content showing one image fitted to the window, with "Open in
// Preview" and "Close (esc)". Hidden, and so transparent to clicks, until an image has decoded; the
// latest request wins. Escape, a click on the backdrop or the close button hide it.
// Images come through the embedder's loader (the shared thumbnail store in the application), or are
// decoded here when it passes none.
class ImageLightboxOverlay : public QWidget
{
    Q_OBJECT
public:
    explicit ImageLightboxOverlay(QWidget *content, ThumbnailLoader loader = {});

    void request(const QUrl &url);
    void close();
    const QUrl &imageUrl() const { return m_imageUrl; }
    const QUrl &requestedUrl() const { return m_requestedUrl; }
    QSize naturalSize() const { return m_naturalSize; }
    // The rectangle the image is drawn in (widget coordinates).
    QRect imageRect() const;

Q_SIGNALS:
    void shown();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loaded(const QUrl &url, const QImage &image, const QSize &natural);

    ThumbnailLoader m_loader;
    QUrl m_imageUrl;
    QUrl m_requestedUrl;
    QImage m_image;
    QSize m_naturalSize;
    QPushButton *m_open;
    QPushButton *m_close;
};

} // namespace quillstead
