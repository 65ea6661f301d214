/*
 * Uploads the calendar and the reminders, then keeps them up to date through a change observer. A
 * run can start from sync() or from the service's mirror starter, which calls the same sync(). The
 * observer's callback repeats both uploads through resyncAll and then refreshes the reminders
 * screen if there is one.
 */
#include "app/Coordinator/LocalDataMirror.h"

#include "app/Chat/ProposalNeighbours.h"
#include "app/Services/LocalSources/EventKitChangeObserver.h"
#include "app/Services/LocalSources/EventKitService.h"
#include "app/Services/LocalSources/EventKitSyncUploaders.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/Logger.h"

namespace quillstead {

namespace {

QCoro::Task<void> resyncAll(CalendarSyncUploader *calendar, RemindersSyncUploader *reminders)
{
    co_await calendar->sync();
    co_await reminders->sync();
    // Looked up only after the uploads, so a screen that appears during them is still refreshed,
    // and a missing one is merely logged.
    if (RemindersRefresh *refresh = SharedInstance<RemindersRefresh>::find())
        co_await refresh->refresh();
    else
        qCInfo(Log::app, "LocalDataMirror: no reminders screen to refresh");
}

} // namespace

LocalDataMirror::LocalDataMirror(EventKitService &service, CalendarSyncUploader &calendar,
                                 RemindersSyncUploader &reminders)
    : m_calendar(calendar)
    , m_reminders(reminders)
{
    // The callback gets pointers to the uploaders rather than this, so a re-sync does not depend
    // on the mirror, only on the uploaders staying alive.
    CalendarSyncUploader *calendarUploads = &calendar;
    RemindersSyncUploader *reminderUploads = &reminders;
    m_observer = std::make_unique<EventKitChangeObserver>(
        service.store(), Clock::shared(),
        [calendarUploads, reminderUploads] { return resyncAll(calendarUploads, reminderUploads); });
}

LocalDataMirror::~LocalDataMirror() = default;

std::shared_ptr<LocalDataMirror> LocalDataMirror::makeShared()
{
    EventKitService &service = EventKitService::shared();
    auto mirror
        = std::make_shared<LocalDataMirror>(service, CalendarSyncUploader::shared(), RemindersSyncUploader::shared());
    // The service outlives the mirror (both live for the process); a weak pointer all the same.
    service.setMirrorStarter([weak = std::weak_ptr<LocalDataMirror>(mirror)] {
        // Once the mirror is gone the lock gives null and a new grant does nothing.
        if (const std::shared_ptr<LocalDataMirror> alive = weak.lock())
            alive->sync();
    });
    return mirror;
}

void LocalDataMirror::sync()
{
    detach(run(), "LocalDataMirror.run");
}

QCoro::Task<void> LocalDataMirror::run()
{
    co_await m_calendar.sync();
    co_await m_reminders.sync();
    // Started last, so on the first run no re-sync from the observer overlaps these two uploads.
    m_observer->start();
}

} // namespace quillstead
