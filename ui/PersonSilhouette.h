#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace quillstead {

// A person's head and shoulders inside an avatar's circle: what a disc shows for a person without a
// name to take initials from (a dot there read as an empty or loading picture).
void paintPersonSilhouette(QPainter &painter, const QRectF &circle, const QColor &colour);

} // namespace quillstead
