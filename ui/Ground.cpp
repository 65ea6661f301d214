/*
 * Colours a widget's background by switching on automatic filling and changing one role in its own
 * palette.
 */
#include "ui/Ground.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace quillstead {

void setGround(QWidget *widget, const QColor &colour)
{
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

} // namespace quillstead
