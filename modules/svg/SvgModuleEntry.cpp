// The SVG module: Qt SVG behind the program's SvgModule table.

#include "ui/SvgModule.h"

#include <QSvgRenderer>

namespace {

using quillstead::SvgModule;

QSizeF naturalSize(const QByteArray &document)
{
    const QSvgRenderer renderer(document);
    return renderer.isValid() ? QSizeF(renderer.defaultSize()) : QSizeF();
}

bool render(const QByteArray &document, QPainter *painter, const QRectF &bounds)
{
    QSvgRenderer renderer(document);
    if (!renderer.isValid())
        return false;
    if (bounds.isNull())
        renderer.render(painter);
    else
        renderer.render(painter, bounds);
    return true;
}

} // namespace

extern "C" Q_DECL_EXPORT const SvgModule *quillstead_svg_module()
{
    static const SvgModule module{.naturalSize = &naturalSize, .render = &render};
    return &module;
}
