/*
 * Queues sentences and says them as one after a quiet 300 ms. announce() fills the queue and
 * starts the timer, the application-wide event filter can put it off, and say() empties the queue
 * and removes the filter.
 */
#include "ui/Announcer.h"

#include "ui/RoleAccessible.h"

#include <QApplication>
#include <QEvent>

namespace quillstead {

Announcer::Announcer(QWidget *window)
    : QWidget(window)
{
    RoleAccessible::readAs(*this, QAccessible::Notification);
    setObjectName(QStringLiteral("announcer"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 1, 1);
    hide();
    m_gather.setSingleShot(true);
    m_gather.setInterval(gathering);
    connect(&m_gather, &QTimer::timeout, this, &Announcer::say);
}

Announcer *Announcer::nearest(const QWidget &widget)
{
    for (const QWidget *up = widget.parentWidget(); up; up = up->parentWidget()) {
        if (auto *announcer = up->findChild<Announcer *>(QString(), Qt::FindDirectChildrenOnly))
            return announcer;
    }
    return nullptr;
}

void Announcer::announce(const QString &sentence)
{
    if (sentence.trimmed().isEmpty())
        return;
    // Just the first sentence of a batch starts the clock, so later ones don't extend the widget
    // limit.
    if (m_waiting.isEmpty()) {
        m_waitingSince.start();
        qApp->installEventFilter(this);
    }
    m_waiting.append(sentence.trimmed());
    m_gather.start();
}

bool Announcer::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched != this) {
        auto *widget = qobject_cast<QWidget *>(watched);
        // A widget showing at 1900 ms restarts the timer, so speech comes near 2200 ms; from 2000
        // ms on, widget changes no longer delay it.
        if (widget && widget->window() == window() && m_waitingSince.isValid()
            && m_waitingSince.elapsed() < longestWait.count())
            m_gather.start();
    }
    return false;
}

void Announcer::say()
{
    qApp->removeEventFilter(this);
    m_waitingSince.invalidate();
    const QString sentence = m_waiting.join(QLatin1Char(' '));
    // Emptied before the signal, so a slot calling announce() starts a new batch.
    m_waiting.clear();
    m_last = sentence;
    setAccessibleName(sentence);
    // A screen reader reads a notification when it starts showing: each sentence shows it anew.
    hide();
    if (parentWidget() && parentWidget()->isVisible())
        show();
    // Sent even when a hidden parent kept the notification from showing.
    Q_EMIT announced(sentence);
}

} // namespace quillstead
