/*
 * Sets up the panel as a tool window that takes neither focus nor clicks, and keeps the
 * click-through choice the same on the widget and its native window.
 */
#include "app/HUD/HudPanel.h"

#include <QWindow>

namespace quillstead {

HudPanel::HudPanel(QWidget *parent)
    : QWidget(parent,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                  | Qt::NoDropShadowWindowHint)
{
    setObjectName(QStringLiteral("hudPanel"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void HudPanel::setClickThrough(bool through)
{
    m_clickThrough = through;
    setAttribute(Qt::WA_TransparentForMouseEvents, through);
    if (QWindow *window = windowHandle())
        window->setFlag(Qt::WindowTransparentForInput, through);
}

void HudPanel::setHeightKeepingBottom(int height)
{
    const QRect frame = geometry();
    if (frame.height() == height)
        return;
    // QRect::bottom() is y + height - 1, hence the + 1: a frame at y 100 growing from 96 to 138
    // moves to y 58 and still ends at 196.
    setGeometry(frame.x(), frame.bottom() + 1 - height, frame.width(), height);
}

void HudPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // setClickThrough() may have run before a native window existed, so the stored choice is
    // applied again here.
    if (QWindow *window = windowHandle())
        window->setFlag(Qt::WindowTransparentForInput, m_clickThrough);
}

} // namespace quillstead
