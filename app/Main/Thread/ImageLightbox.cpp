/*
 * Shows one image large over the window's content. A request from the shared ImageLightbox reaches
 * request(), which starts a decode; its result comes back later through loaded(), which shows the
 * overlay if that URL is still the one requested. m_requestedUrl marks the decode being waited for
 * and m_imageUrl the image on show, and close() clears both. imageRect() gives the place of the
 * image to painting, button placement and click handling alike.
 */
#include "app/Main/Thread/ImageLightbox.h"

#include "app/Main/Thread/ThreadViewParts.h"
#include "app/Services/Desktop/ExternalOpener.h"
#include "core/Services/Images/ThumbnailDecoder.h"
#include "ui/DesignTokens.h"
#include "ui/RoleAccessible.h"

#include <QCoro/QCoroTask>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <algorithm>

namespace quillstead {

ImageLightbox &ImageLightbox::shared()
{
    static ImageLightbox *instance = new ImageLightbox; // lives as long as the process
    return *instance;
}

namespace LightboxGeometry {

QSize displaySize(const QSize &natural, int maxDim)
{
    return ThumbnailDecoder::displaySize(QSizeF(natural), maxDim).toSize();
}

int maxPixelSize(qreal pointDimension, qreal scale)
{
    return ThumbnailDecoder::maxPixelSize(pointDimension, scale);
}

} // namespace LightboxGeometry

namespace {

QPushButton *lightboxButton(const QString &title, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    button->setAccessibleName(title);
    button->setFont(AppFont::geist(12, QFont::Medium));
    button->setCursor(Qt::PointingHandCursor);
    // White on a faint lift of the scrim: a brighter lift or dimmer words fall short of 4.5:1.
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: rgba(255,255,255,28);"
                                         " border: none; border-radius: 13px; padding: 6px 12px; }"));
    return button;
}

} // namespace

ImageLightboxOverlay::ImageLightboxOverlay(QWidget *content, ThumbnailLoader loader)
    : QWidget(content)
    , m_loader(loader ? std::move(loader) : ThumbnailLoader(&decodeThumbnail))
    , m_open(lightboxButton(QStringLiteral("Open in Image Viewer"), this))
    , m_close(lightboxButton(QStringLiteral("Close (esc)"), this))
{
    setObjectName(QStringLiteral("imageLightbox"));
    // It covers the window and holds the focus while open: a dialog to a screen reader.
    RoleAccessible::readAs(*this, QAccessible::Dialog);
    setAccessibleName(tr("Image viewer"));
    setFocusPolicy(Qt::StrongFocus);
    hide();
    if (content) {
        setGeometry(content->rect());
        // The overlay is in no layout, so it watches the content widget and copies its size on
        // each resize.
        content->installEventFilter(this);
    }
    connect(m_open, &QPushButton::clicked, this, [this] {
        // Opens the image on show, which may differ from a newer request that is still decoding.
        if (!m_imageUrl.isEmpty())
            ExternalOpener::shared().open(m_imageUrl);
    });
    connect(m_close, &QPushButton::clicked, this, &ImageLightboxOverlay::close);
    connect(&ImageLightbox::shared(), &ImageLightbox::presentRequested, this, &ImageLightboxOverlay::request);
}

void ImageLightboxOverlay::request(const QUrl &url)
{
    if (!url.isValid() || url.isEmpty())
        return;
    if (url == m_imageUrl && !m_image.isNull())
        return;
    // The same image is already being decoded, so a second click does not start another decode.
    if (url == m_requestedUrl)
        return;
    m_requestedUrl = url;
    // The bound is in points, so a device pixel ratio of 2 asks for 3200 pixels and the image
    // stays sharp at its largest size.
    const int pixels = LightboxGeometry::maxPixelSize(1600, devicePixelRatioF());
    // The overlay is the context of the connection, so a decode that finishes after its
    // destruction calls nothing. The URL is captured because m_requestedUrl may have changed by
    // then.
    QCoro::connect(m_loader(url.toLocalFile(), pixels), this, [this, url](const std::optional<Thumbnail> &thumbnail) {
        if (thumbnail)
            loaded(url, thumbnail->image, thumbnail->naturalSize.toSize());
        else
            loaded(url, QImage(), QSize());
    });
}

void ImageLightboxOverlay::loaded(const QUrl &url, const QImage &image, const QSize &natural)
{
    // A failed decode leaves an image already on show in place. Forgetting the request lets the
    // same URL be tried again, but a newer request must not be cleared by an older failure.
    if (image.isNull()) {
        if (m_requestedUrl == url)
            m_requestedUrl.clear();
        return;
    }
    // Drops a late result. If A is requested and then B, A's image arrives while m_requestedUrl is
    // B; after close() the field is empty, so a decode still running cannot reopen the overlay.
    if (m_requestedUrl != url)
        return;
    m_imageUrl = url;
    m_naturalSize = natural.isValid() ? natural : image.size();
    m_image = image;
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    raise();
    show();
    setFocus(Qt::OtherFocusReason);
    update();
    Q_EMIT shown();
}

void ImageLightboxOverlay::close()
{
    m_image = QImage();
    m_imageUrl.clear();
    m_requestedUrl.clear();
    m_naturalSize = QSize();
    hide();
}

QRect ImageLightboxOverlay::imageRect() const
{
    if (m_image.isNull())
        return {};
    const QSize fitted = LightboxGeometry::displaySize(m_naturalSize, 1600);
    // Leaves 36 on every side, and at the bottom a further 10 plus the button height, so the
    // buttons fit under the image.
    const QRect area = rect().adjusted(36, 36, -36, -36 - 10 - m_close->sizeHint().height());
    // Including the fitted size in the bound keeps small images from being enlarged. A 4000 by
    // 3000 image is first fitted to 1600 by 1200; in a 1000 by 800 window with buttons 30 high the
    // area is 928 by 688, and the image is shown at 917 by 688.
    const QSize bound(std::min({1600, fitted.width(), area.width()}), std::min({1200, fitted.height(), area.height()}));
    const QSize shown = fitted.scaled(bound, Qt::KeepAspectRatio);
    return QRect(QPoint(area.center().x() - shown.width() / 2, area.center().y() - shown.height() / 2), shown);
}

void ImageLightboxOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, int(0.62 * 255)));
    const QRect target = imageRect();
    if (target.isEmpty())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(target), 12, 12);
    painter.setClipPath(clip);
    painter.drawImage(target, m_image);
    painter.setClipping(false);
    // The buttons follow the image's lower edge, so they are placed here, where its rectangle is
    // known. They are centred as a pair with a gap of 14.
    const int buttonsWidth = m_open->sizeHint().width() + 14 + m_close->sizeHint().width();
    const int top = target.bottom() + 10;
    m_open->move(width() / 2 - buttonsWidth / 2, top);
    m_close->move(m_open->x() + m_open->sizeHint().width() + 14, top);
    m_open->resize(m_open->sizeHint());
    m_close->resize(m_close->sizeHint());
}

void ImageLightboxOverlay::mousePressEvent(QMouseEvent *event)
{
    // A press on the image itself does nothing; one on the backdrop closes.
    if (!imageRect().contains(event->position().toPoint()))
        close();
}

void ImageLightboxOverlay::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ImageLightboxOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The base filter lets the event through, so the content widget still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

} // namespace quillstead
