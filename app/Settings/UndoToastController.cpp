/*
 * Holds the notice's state and progress and signals only real changes to them. make() wraps a
 * controller in a shared pointer whose deleter picks the thread the destructor runs on.
 */
#include "app/Settings/UndoToastController.h"

#include <QCoreApplication>
#include <QThread>

namespace quillstead {

std::shared_ptr<UndoToastController> UndoToastController::make(double windowSeconds)
{
    return std::shared_ptr<UndoToastController>(new UndoToastController(windowSeconds), [](UndoToastController *toast) {
        QCoreApplication *app = QCoreApplication::instance();
        // Without an application object there is no event loop to post to, so the delete happens
        // in place. From another thread it is queued, and the controller outlives its last handle
        // until that loop runs.
        if (!app || QThread::currentThread() == app->thread())
            delete toast;
        else
            QMetaObject::invokeMethod(
                app, [toast] { delete toast; }, Qt::QueuedConnection);
    });
}

UndoToastController::UndoToastController(double windowSeconds, QObject *parent)
    : QObject(parent)
    , m_windowSeconds(windowSeconds)
{
}

UndoToastController::~UndoToastController()
{
    // Dropping a task's handle leaves the task running.
    tickTask.reset();
    dismissTask.reset();
}

void UndoToastController::setState(std::optional<State> state)
{
    // Setting an equal state, or clearing an empty one, emits nothing.
    if (m_state == state)
        return;
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

void UndoToastController::setProgress(double progress)
{
    if (m_progress == progress)
        return;
    m_progress = progress;
    Q_EMIT progressChanged();
}

} // namespace quillstead
