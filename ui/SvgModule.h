#pragma once

#include <QByteArray>
#include <QRectF>

class QPainter;

namespace quillstead {

// Qt SVG, in a module of its own (modules/svg): it loads with the first drawn SVG instead of at every
// start (the launch screen draws none).
struct SvgModule
{
    // Draws the document at its aspect ratio, as large as fits `box` and centred in it; false, drawing
    // nothing, when it does not parse.
    bool (*render)(const QByteArray &document, QPainter *painter, const QRectF &box);

    // Null when the module is missing (logged).
    static const SvgModule *get();
};

} // namespace quillstead
