/*
 * Ties the screen's life to the host's show and hide events, with m_screen telling whether one
 * exists.
 */
#include "app/Main/Design/FreshScreenHost.h"

#include <QShowEvent>
#include <QVBoxLayout>

namespace quillstead {

FreshScreenHost::FreshScreenHost(Factory factory, QWidget *parent)
    : QWidget(parent)
    , m_factory(std::move(factory))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void FreshScreenHost::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, such as a restored window, and keep the
    // current screen.
    if (!event->spontaneous() && !m_screen && m_factory) {
        m_screen = m_factory(this);
        layout()->addWidget(m_screen);
        // The host's children were shown before this event: the new screen shows itself.
        m_screen->show();
    }
}

void FreshScreenHost::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous() || !m_screen)
        return;
    QWidget *leaving = m_screen;
    // Cleared before the deferred deletion, so a prompt return builds a new screen.
    m_screen = nullptr;
    leaving->hide();
    leaving->deleteLater();
}

} // namespace quillstead
