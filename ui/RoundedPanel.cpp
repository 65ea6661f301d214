#include "ui/RoundedPanel.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quillstead {

RoundedPanel::RoundedPanel(QColor fill, qreal radius, std::optional<QColor> border, QWidget *parent)
    : QFrame(parent)
    , m_fill(std::move(fill))
    , m_radius(radius)
    , m_border(std::move(border))
{
}

void RoundedPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Qt clamps each axis on its own, which turns a radius past half the height into an ellipse;
    // clamped to the shorter side's half, a large radius makes a capsule.
    const qreal radius = std::min(m_radius, std::min(box.width(), box.height()) / 2);
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    painter.fillPath(path, m_fill);
    if (m_border) {
        painter.setPen(QPen(*m_border, 1));
        painter.drawPath(path);
    }
}

} // namespace quillstead
