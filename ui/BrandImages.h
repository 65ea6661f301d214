#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include <optional>

namespace quillstead::BrandImages {

// The project's drawn images, by asset name: "BrandIcon", "LinearMark", "AttioMark".
// Rendered at a device-independent size for a device pixel ratio; with a tint, every drawn pixel takes
// the tint and keeps its coverage (template rendering). An unknown name gives a null image.
QImage render(const QString &asset, QSizeF size, qreal devicePixelRatio, std::optional<QColor> tint = std::nullopt);

// The last image render() made for one drawing: a repaint reuses it and only a change of asset, size,
// pixel ratio or tint reads and draws the SVG again.
class RenderCache
{
public:
    const QImage &image(const QString &asset, QSizeF size, qreal devicePixelRatio,
                        std::optional<QColor> tint = std::nullopt);

private:
    QString m_asset;
    QSizeF m_size;
    qreal m_ratio = 0;
    std::optional<QColor> m_tint;
    QImage m_image;
};

} // namespace quillstead::BrandImages
