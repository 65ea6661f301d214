/*
 * Draws a ring with a 100 degree arc that a timer turns; the show and hide events start and stop
 * that timer, so a hidden spinner causes no wake-ups.
 */
#include "ui/ActivitySpinner.h"

#include "ui/DesignTokens.h"

#include <QPainter>

namespace quillstead {

ActivitySpinner::ActivitySpinner(int diameter, QWidget *parent, Ground ground)
    : QWidget(parent)
    , m_ground(ground)
{
    setFixedSize(diameter, diameter);
    setAccessibleName(tr("Loading"));
    m_timer.setInterval(80);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // 30 degrees every 80 ms makes 12 steps, a full turn in 960 ms.
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void ActivitySpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal pen = std::max(1.5, width() / 8.0);
    // Inset by half the pen, as a stroke straddles its path and would be clipped at the edge.
    const QRectF box = QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    QColor track = AppColor::hairlineStrong();
    QColor arc = AppColor::muted();
    if (m_ground == Ground::dark) {
        track = QColor(255, 255, 255, 46);
        arc = QColor(255, 255, 255, 178);
    }
    painter.setPen(QPen(track, pen));
    painter.drawEllipse(box);
    painter.setPen(QPen(arc, pen, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, counterclockwise, so the minus sign turns it
    // clockwise.
    painter.drawArc(box, -m_angle * 16, 100 * 16);
}

void ActivitySpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void ActivitySpinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

} // namespace quillstead
