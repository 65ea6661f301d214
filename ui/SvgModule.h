#pragma once

#include <QByteArray>
#include <QRectF>
#include <QSizeF>

class QPainter;

namespace quillstead {

// Qt SVG, in a module of its own (modules/svg): it loads with the first drawn SVG instead of at every
// start (the launch screen draws none).
struct SvgModule
{
    // The document's natural size; empty when it does not parse.
    QSizeF (*naturalSize)(const QByteArray &document);
    // Draws the document into `bounds` of the painter's device (all of it when `bounds` is null);
    // false, drawing nothing, when it does not parse.
    bool (*render)(const QByteArray &document, QPainter *painter, const QRectF &bounds);

    // Null when the module is missing (logged).
    static const SvgModule *get();
};

} // namespace quillstead
