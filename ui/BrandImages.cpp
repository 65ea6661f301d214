/*
 * Draws an SVG from the program's resources into an image, and keeps the last one so that a
 * repaint costs only a comparison.
 */
#include "ui/BrandImages.h"

#include "ui/SvgModule.h"

#include <QFile>
#include <QPainter>

namespace quillstead::BrandImages {

QImage render(const QString &asset, QSizeF size, qreal devicePixelRatio, std::optional<QColor> tint)
{
    const SvgModule *svg = SvgModule::get();
    QFile file(QStringLiteral(":/design/%1.svg").arg(asset));
    if (!svg || size.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray document = file.readAll();
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // A size of 22 × 22 at ratio 2 makes 44 × 44 pixels; the ratio set on the image lets the
    // painter go on in device-independent units.
    QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!svg->render(document, &painter, QRectF(QPointF(0, 0), size)))
        return {};
    if (tint) {
        // SourceIn keeps the coverage already in the image, so the tint has to come after the SVG
        // is drawn.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRectF(QPointF(0, 0), size), *tint);
    }
    return image;
}

const QImage &RenderCache::image(const QString &asset, QSizeF size, qreal devicePixelRatio, std::optional<QColor> tint)
{
    // A failed render leaves a null image, so the next call tries again.
    if (m_image.isNull() || asset != m_asset || size != m_size || devicePixelRatio != m_ratio || tint != m_tint) {
        m_image = render(asset, size, devicePixelRatio, tint);
        m_asset = asset;
        m_size = size;
        m_ratio = devicePixelRatio;
        m_tint = tint;
    }
    return m_image;
}

} // namespace quillstead::BrandImages
