// The SVG module: Qt SVG behind the program's SvgModule table.

#include "ui/SvgModule.h"

#include <QSvgRenderer>

namespace {

using quillstead::SvgModule;

bool render(const QByteArray &document, QPainter *painter, const QRectF &box)
{
    QSvgRenderer renderer(document);
    if (!renderer.isValid())
        return false;
    const QSizeF fitted = QSizeF(renderer.defaultSize()).scaled(box.size(), Qt::KeepAspectRatio);
    renderer.render(painter, QRectF(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted));
    return true;
}

} // namespace

extern "C" Q_DECL_EXPORT const SvgModule *quillstead_svg_module()
{
    static const SvgModule module{.render = &render};
    return &module;
}
