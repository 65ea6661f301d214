#include "app/Services/LocalSources/EventKitChangeObserver.h"

#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Diagnostics/Logger.h"
#include "platform/Calendar/CalendarStore.h"

#include <QFileSystemWatcher>
#include <QPointer>

namespace quillstead {

EventKitChangeObserver::EventKitChangeObserver(CalendarStore &store, Clock &clock, Resync resync, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_clock(clock)
    , m_resync(std::move(resync))
{
}

EventKitChangeObserver::~EventKitChangeObserver()
{
    m_pending.cancel();
}

void EventKitChangeObserver::start()
{
    if (m_watcher)
        return;
    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        // A removed or new folder changes what is watched.
        rearm();
        storeChanged();
    });
    rearm();
    qCInfo(Log::app, "EventKit change observer started");
}

void EventKitChangeObserver::rearm()
{
    const QStringList wanted = m_store.watchedFolders();
    const QStringList watched = m_watcher->directories();
    QStringList gone;
    for (const QString &folder : watched) {
        if (!wanted.contains(folder))
            gone.append(folder);
    }
    if (!gone.isEmpty())
        m_watcher->removePaths(gone);
    QStringList added;
    for (const QString &folder : wanted) {
        if (!watched.contains(folder))
            added.append(folder);
    }
    if (!added.isEmpty())
        m_watcher->addPaths(added);
}

void EventKitChangeObserver::storeChanged()
{
    m_pending.cancel();
    m_pending = CancellationSource();
    detach(resyncAfterQuiet(QPointer(this), m_pending.token()), "EventKitChangeObserver.resync");
}

QCoro::Task<void> EventKitChangeObserver::resyncAfterQuiet(QPointer<EventKitChangeObserver> self,
                                                           CancellationToken token)
{
    if (!self)
        co_return;
    const bool quiet = co_await self->m_clock.sleep(debounce, token);
    if (!quiet || token.isCancelled() || !self)
        co_return;
    qCInfo(Log::app, "EventKit changed — re-syncing calendar + reminders");
    Q_EMIT self->resyncStarted();
    const Resync resync = self->m_resync;
    if (resync)
        co_await resync();
}

} // namespace quillstead
