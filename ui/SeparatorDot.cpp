/*
 * Fills an antialiased circle across a widget fixed at 3 by 3, with the pen off so that no outline
 * adds to it.
 */
#include "ui/SeparatorDot.h"

#include "ui/DesignTokens.h"

#include <QPainter>

namespace quillstead {

SeparatorDot::SeparatorDot(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(3, 3);
}

void SeparatorDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColor::muted2());
    painter.drawEllipse(QRectF(rect()));
}

} // namespace quillstead
