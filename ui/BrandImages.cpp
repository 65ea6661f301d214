#include "ui/BrandImages.h"

#include <QPainter>
#include <QSvgRenderer>

namespace quillstead::BrandImages {

QImage render(const QString &asset, QSizeF size, qreal devicePixelRatio, std::optional<QColor> tint)
{
    QSvgRenderer renderer(QStringLiteral(":/design/%1.svg").arg(asset));
    if (!renderer.isValid() || size.isEmpty())
        return {};
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Aspect fit inside the box, centred.
    const QSizeF natural = renderer.defaultSize();
    QSizeF fitted = natural.scaled(size, Qt::KeepAspectRatio);
    const QRectF target(QPointF((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2), fitted);
    renderer.render(&painter, target);
    if (tint) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRectF(QPointF(0, 0), size), *tint);
    }
    return image;
}

const QImage &RenderCache::image(const QString &asset, QSizeF size, qreal devicePixelRatio, std::optional<QColor> tint)
{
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
