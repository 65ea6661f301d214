#pragma once

#include "app/Coordinator/CoordinatorServices.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace quillstead {

class CalendarSyncUploader;
class EventKitChangeObserver;
class EventKitService;
class RemindersSyncUploader;

// The local-data mirror: the calendar upload, then the reminders upload, then the change observer,
// whose re-syncs run both uploads and then the reminders screen's refresh. Runs when a signed-in
// session is routed and when calendar or reminders access is newly granted. Main thread.
class LocalDataMirror final : public CalendarUploads
{
public:
    LocalDataMirror(EventKitService &service, CalendarSyncUploader &calendar, RemindersSyncUploader &reminders);
    ~LocalDataMirror() override;
    // Over the shared service and uploaders; the service's new grants start it.
    static std::shared_ptr<LocalDataMirror> makeShared();

    // Started and not awaited.
    void sync() override;
    QCoro::Task<void> run();
    EventKitChangeObserver &observer() { return *m_observer; }

private:
    CalendarSyncUploader &m_calendar;
    RemindersSyncUploader &m_reminders;
    std::unique_ptr<EventKitChangeObserver> m_observer;
};

} // namespace quillstead
