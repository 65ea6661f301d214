/*
 * Draws the switch, both as a checkable button and, through the static paint, on another painter's
 * surface. The button itself passes only 0 or 1 as `on`.
 */
#include "app/Main/Design/ToggleSwitch.h"

#include "app/Main/Design/ScreenMotion.h"
#include "ui/DesignTokens.h"

#include <QPainter>

namespace quillstead {

ToggleSwitch::ToggleSwitch(QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The knob keeps 2 pixels clear of the track. On a 29 by 17 track it is 13 wide and travels 29 - 4
// - 13 = 12.
QRectF ToggleSwitch::knobRect(const QRectF &track, qreal on)
{
    const qreal knob = track.height() - 4;
    return {track.left() + 2 + (track.width() - 4 - knob) * on, track.top() + 2, knob, knob};
}

void ToggleSwitch::paint(QPainter &painter, const QRectF &track, qreal on, bool enabled)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Multiplied, so a painter already at 0.5 draws at 0.25.
    if (!enabled)
        painter.setOpacity(painter.opacity() * 0.5);
    painter.setPen(Qt::NoPen);
    // The off track is darker than the soft grounds rows lie on, so off reads as a switch there too.
    painter.setBrush(blendColour(AppColor::silver(), AppColor::accent(), on));
    const qreal radius = track.height() / 2;
    painter.drawRoundedRect(track, radius, radius);
    const QRectF knob = knobRect(track, on);
    // A faint shadow, half a pixel lower, goes under the knob.
    painter.setBrush(QColor(0, 0, 0, 38));
    painter.drawEllipse(knob.translated(0, 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knob);
    painter.restore();
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), isChecked() ? 1 : 0, isEnabled());
}

} // namespace quillstead
