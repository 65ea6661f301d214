/*
 * Turns clicks, key presses and wheel turns in the application into queued wake nudges to the
 * coordinator, holding at most one in the queue.
 */
#include "app/Coordinator/PresenceMonitor.h"

#include "app/Coordinator/AppCoordinator.h"

#include <QCoreApplication>
#include <QEvent>

namespace quillstead {

PresenceMonitor::PresenceMonitor(AppCoordinator &coordinator, QObject *parent)
    : QObject(parent)
    , m_coordinator(coordinator)
{
    if (auto *application = QCoreApplication::instance())
        application->installEventFilter(this);
}

PresenceMonitor::~PresenceMonitor()
{
    // The application object may already be gone at shutdown, hence the null test.
    if (auto *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool PresenceMonitor::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::Wheel:
        // One queued nudge at a time: a burst of keys between two event-loop turns posts once.
        if (!m_nudgeQueued && m_coordinator.wakeNudgeMightProbe()) {
            m_nudgeQueued = true;
            // Queued, so the input event is not held up by the nudge. With this as the context, Qt
            // drops the call if the monitor is destroyed first.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Cleared before the nudge, so input that arrives during it can queue the next
                    // one.
                    m_nudgeQueued = false;
                    m_coordinator.nudgeInstanceWake();
                },
                Qt::QueuedConnection);
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quillstead
