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

} // namespace quillstead::BrandImages
