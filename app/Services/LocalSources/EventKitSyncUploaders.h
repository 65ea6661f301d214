#pragma once

// The uploads of this computer's calendar occurrences (one day back to sixty ahead) and reminders to
// the backend, each as the local-data protocol's difference to the last copy the backend accepted,
// remembered per account scope. A run never asks for access; the scope is read once per run, and a
// run that finds it changed after the POST remembers nothing, so no account's roster is filed under
// another's keys. Main thread.

#include "core/Services/Async/CoalescingRun.h"
#include "core/Services/Contacts/LocalDataSync.h"
#include "platform/Calendar/CalendarStore.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QLoggingCategory>

namespace quillstead {

class EventKitService;

class EventKitSyncUploader
{
public:
    virtual ~EventKitSyncUploader() = default;

    // One run. A call during a run makes exactly one more run follow it, however many calls came,
    // so the latest change never waits for another trigger. Never throws.
    QCoro::Task<void> sync();
    bool isRunning() const { return m_runs.isRunning(); }

protected:
    EventKitSyncUploader(EventKitService &service, CalendarEntity entity, const QString &keyPrefix, const QString &path,
                         QMessageLogger::CategoryFunction log);
    // The items in the order read; the protocol adds each one's "content_hash".
    virtual QCoro::Task<QList<LocalDataItem>> readItems() = 0;

    EventKitService &m_service;

private:
    QCoro::Task<void> runOnce();

    CalendarEntity m_entity;
    LocalDataSync m_protocol;
    QMessageLogger::CategoryFunction m_log;
    CoalescingRun m_runs;
};

class CalendarSyncUploader final : public EventKitSyncUploader
{
public:
    explicit CalendarSyncUploader(EventKitService &service);
    static CalendarSyncUploader &shared();
    static CalendarSyncUploader *makeDefault();

    static inline const QString keyPrefix = QStringLiteral("quillstead.localcal.");
    static inline const QString path = QStringLiteral("/v1/calendar/local/sync");

private:
    QCoro::Task<QList<LocalDataItem>> readItems() override;
};

class RemindersSyncUploader final : public EventKitSyncUploader
{
public:
    explicit RemindersSyncUploader(EventKitService &service);
    static RemindersSyncUploader &shared();
    static RemindersSyncUploader *makeDefault();

    static inline const QString keyPrefix = QStringLiteral("quillstead.reminders.");
    static inline const QString path = QStringLiteral("/v1/reminders/sync");

private:
    QCoro::Task<QList<LocalDataItem>> readItems() override;
};

} // namespace quillstead
