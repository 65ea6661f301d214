/*
 * Ties a FolderWatch over the store's paths to a given re-sync. start() arms the watch,
 * storeChanged() pokes it by hand, and each settled signal is announced first and then launches
 * the coroutine without awaiting it.
 */
#include "app/Services/LocalSources/EventKitChangeObserver.h"

#include "core/Services/Async/Async.h"
#include "core/Services/Coding/FolderWatch.h"
#include "core/Services/Diagnostics/Logger.h"
#include "platform/Calendar/CalendarStore.h"

namespace quillstead {

// The path lambda keeps a reference to the store, so the store must outlive the watch.
EventKitChangeObserver::EventKitChangeObserver(CalendarStore &store, Clock &clock, Resync resync, QObject *parent)
    : QObject(parent)
    , m_resync(std::move(resync))
    , m_watch(new FolderWatch([&store] { return store.watchedPaths(); }, clock, debounce, this))
{
    connect(m_watch, &FolderWatch::settled, this, [this] {
        qCInfo(Log::app, "EventKit changed — re-syncing calendar + reminders");
        // A receiver may end this observer.
        const Resync resync = m_resync;
        Q_EMIT resyncStarted();
        // An empty Resync is allowed: the signal still goes out, and nothing is launched.
        if (resync)
            detach(resync(), "EventKitChangeObserver.resync");
    });
}

EventKitChangeObserver::~EventKitChangeObserver() = default;

void EventKitChangeObserver::start()
{
    if (m_watch->isStarted())
        return;
    m_watch->start();
    qCInfo(Log::app, "EventKit change observer started");
}

bool EventKitChangeObserver::isStarted() const
{
    return m_watch->isStarted();
}

void EventKitChangeObserver::storeChanged()
{
    m_watch->poke();
}

} // namespace quillstead
