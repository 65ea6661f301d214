#include "ui/RoundedPanel.h"

#include <QPainter>
#include <QPainterPath>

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
    QPainterPath path;
    path.addRoundedRect(box, m_radius, m_radius);
    painter.fillPath(path, m_fill);
    if (m_border) {
        painter.setPen(QPen(*m_border, 1));
        painter.drawPath(path);
    }
}

} // namespace quillstead
