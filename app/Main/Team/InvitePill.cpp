/*
 * Draws a capsule button and sizes it from its title. The title feeds both sizeHint and
 * paintEvent, so changing it asks for a new layout as well as a repaint, while the enabled state
 * only alters the fill.
 */
#include "app/Main/Team/InvitePill.h"

#include "ui/DesignTokens.h"

#include <QEvent>
#include <QPainter>

namespace quillstead {

namespace {
constexpr int horizontalInset = 13;
constexpr int verticalInset = 6;
} // namespace

InvitePill::InvitePill(const QString &title, QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("invitePill"));
    setFont(AppFont::geist(12, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setTitle(title);
}

void InvitePill::setTitle(const QString &title)
{
    // Refreshes that pass the same title again stop here, without another layout pass or repaint.
    if (title == text())
        return;
    setText(title);
    setAccessibleName(title);
    updateGeometry();
    update();
}

QColor InvitePill::fillColour() const
{
    return isEnabled() ? AppColor::accent() : AppColor::muted2();
}

QSize InvitePill::sizeHint() const
{
    // The insets count on both sides: a title 50 wide and 15 high gives 50 + 26 by 15 + 12, so 76
    // by 27.
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 2 * horizontalInset, metrics.height() + 2 * verticalInset};
}

void InvitePill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fillColour());
    // The half-pixel inset keeps the smoothed edge inside the widget. A radius of half the height
    // rounds the ends fully: at 27 high the shape is 26 and the radius 13.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(shape, shape.height() / 2, shape.height() / 2);
    painter.setPen(Qt::white);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

void InvitePill::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    QAbstractButton::changeEvent(event);
}

} // namespace quillstead
