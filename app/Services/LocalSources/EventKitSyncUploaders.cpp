#include "app/Services/LocalSources/EventKitSyncUploaders.h"

#include "app/Services/LocalSources/EventKitService.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/Logger.h"

namespace quillstead {

EventKitSyncUploader::EventKitSyncUploader(EventKitService &service, CalendarEntity entity, const QString &keyPrefix,
                                           const QString &path, QMessageLogger::CategoryFunction log)
    : m_service(service)
    , m_entity(entity)
    , m_protocol(keyPrefix, path, log)
    , m_log(log)
{
}

QCoro::Task<void> EventKitSyncUploader::sync()
{
    return m_runs.run([this] { return runOnce(); });
}

QCoro::Task<void> EventKitSyncUploader::runOnce()
{
    const bool events = m_entity == CalendarEntity::event;
    if (!AppConfig::shared().isConfigured(AppConfig::ContactsApiBaseUrl)) {
        qCInfo(m_log, "sync: CONTACTS_API_BASE_URL not configured — skipping");
        co_return;
    }
    if (m_service.authorizationStatus(m_entity) != CalendarAuthorization::fullAccess) {
        if (events)
            qCInfo(m_log, "sync: calendar access not granted — skipping");
        else
            qCInfo(m_log, "sync: reminders access not granted — skipping");
        co_return;
    }
    const QString scope = AccountScope::pathSegment();
    const QList<LocalDataItem> items = co_await readItems();
    const LocalDataSync::Plan plan = m_protocol.plan(items, scope);
    if (plan.unchanged) {
        qCInfo(m_log, "sync: manifest unchanged — skipping");
        co_return;
    }
    const bool accepted = co_await m_protocol.post(plan.body);
    if (!accepted)
        co_return;
    if (AccountScope::pathSegment() != scope) {
        qCWarning(m_log, "sync: the account changed during the upload — nothing remembered");
        co_return;
    }
    m_protocol.remember(plan);
    if (events)
        qCInfo(m_log, "sync done — %lld local events", qlonglong(items.size()));
    else
        qCInfo(m_log, "sync done — %lld reminders", qlonglong(items.size()));
}

CalendarSyncUploader::CalendarSyncUploader(EventKitService &service)
    : EventKitSyncUploader(service, CalendarEntity::event, keyPrefix, path, Log::calendarSync)
{
}

CalendarSyncUploader &CalendarSyncUploader::shared()
{
    return SharedInstance<CalendarSyncUploader>::get();
}

CalendarSyncUploader *CalendarSyncUploader::makeDefault()
{
    return new CalendarSyncUploader(EventKitService::shared());
}

QCoro::Task<QList<LocalDataItem>> CalendarSyncUploader::readItems()
{
    const QList<LocalCalendarEvent> events = co_await m_service.fetchEvents(1, 60);
    QList<LocalDataItem> items;
    items.reserve(events.size());
    for (const LocalCalendarEvent &event : events)
        items.append(
            {event.id, EventKitMapping::eventContentHash(event), EventKitMapping::eventWire(event, std::nullopt)});
    co_return items;
}

RemindersSyncUploader::RemindersSyncUploader(EventKitService &service)
    : EventKitSyncUploader(service, CalendarEntity::reminder, keyPrefix, path, Log::remindersSync)
{
}

RemindersSyncUploader &RemindersSyncUploader::shared()
{
    return SharedInstance<RemindersSyncUploader>::get();
}

RemindersSyncUploader *RemindersSyncUploader::makeDefault()
{
    return new RemindersSyncUploader(EventKitService::shared());
}

QCoro::Task<QList<LocalDataItem>> RemindersSyncUploader::readItems()
{
    const QList<LocalReminderItem> reminders = co_await m_service.fetchReminders();
    QList<LocalDataItem> items;
    items.reserve(reminders.size());
    for (const LocalReminderItem &reminder : reminders)
        items.append({reminder.id, EventKitMapping::reminderContentHash(reminder),
                      EventKitMapping::reminderWire(reminder, std::nullopt)});
    co_return items;
}

} // namespace quillstead
