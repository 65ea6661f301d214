/*
 * Draws a rounded track and, over it, a fill whose width and colour both come from the stored
 * level. A changed level schedules a repaint, while an equal one is ignored.
 */
#include "app/Onboarding/LevelMeter.h"

#include "app/Onboarding/OnboardingLook.h"
#include "ui/DesignTokens.h"

#include <QPainter>

#include <algorithm>

namespace quillstead {

LevelMeter::LevelMeter(float level, QWidget *parent)
    : QWidget(parent)
    , m_level(level)
{
    setFixedSize(sizeHint());
}

void LevelMeter::setLevel(float level)
{
    if (level == m_level)
        return;
    m_level = level;
    update();
}

qreal LevelMeter::fillWidth() const
{
    // Clamped here, not in the setter, so level() returns the raw value: 1.5 fills all 120 pixels,
    // 0.5 fills 60.
    return width() * std::clamp<qreal>(m_level, 0, 1);
}

QColor LevelMeter::fillColor() const
{
    return m_level >= heardLevel ? OnbColor::accent() : OnbColor::muted();
}

void LevelMeter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal radius = height() / 2.0;
    painter.setBrush(OnbColor::hairline());
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    const qreal fill = fillWidth();
    if (fill <= 0)
        return;
    painter.setBrush(fillColor());
    painter.drawRoundedRect(QRectF(0, 0, fill, height()), std::min(radius, fill / 2), radius);
}

} // namespace quillstead
