#include "app/Services/LocalSources/EventKitService.h"

#include "core/Services/Coding/ChatDateCoding.h"
#include "core/Services/Config/AppPaths.h"
#include "core/Services/Config/SharedInstance.h"
#include "platform/Calendar/ICalendarFileStore.h"

namespace quillstead {

namespace {

using Kind = EventKitService::EventKitError::Kind;

// A store error other than a failed write is the missing default collection.
[[noreturn]] void rethrow(const CalendarStoreError &error, const QString &noCollection)
{
    if (error.kind() == CalendarStoreError::Kind::noWritableCollection)
        throw EventKitService::EventKitError(Kind::notFound, noCollection);
    throw error;
}

} // namespace

EventKitService::EventKitService(std::unique_ptr<CalendarStore> store)
    : m_store(std::move(store))
{
}

EventKitService *EventKitService::makeDefault()
{
    return new EventKitService(std::make_unique<ICalendarFileStore>(AppPaths::applicationSupport()));
}

EventKitService &EventKitService::shared()
{
    return SharedInstance<EventKitService>::get();
}

CalendarAuthorization EventKitService::authorizationStatus(CalendarEntity entity)
{
    return m_store->authorization(entity);
}

bool EventKitService::ensureEventsAccess()
{
    return m_store->authorization(CalendarEntity::event) == CalendarAuthorization::fullAccess;
}

bool EventKitService::ensureRemindersAccess()
{
    return m_store->authorization(CalendarEntity::reminder) == CalendarAuthorization::fullAccess;
}

QString EventKitService::createEvent(const QString &title, const QString &startISO, const QString &endISO,
                                     const std::optional<QString> &notes, const std::optional<QString> &location)
{
    if (!ensureEventsAccess())
        throw EventKitError(Kind::accessDenied, eventsDenied);
    const std::optional<QDateTime> start = ChatDateCoding::date(startISO);
    const std::optional<QDateTime> end = ChatDateCoding::date(endISO);
    if (!start || !end)
        throw EventKitError(Kind::badInput, unreadableEventTime);
    try {
        return m_store->createEvent({title, *start, *end, notes, location});
    } catch (const CalendarStoreError &error) {
        rethrow(error, noCalendar);
    }
}

QString EventKitService::createReminder(const QString &title, const std::optional<QString> &dueISO,
                                        const std::optional<QString> &notes)
{
    if (!ensureRemindersAccess())
        throw EventKitError(Kind::accessDenied, remindersDenied);
    NewReminder reminder{title, notes, std::nullopt};
    if (dueISO && !dueISO->trimmed().isEmpty()) {
        // A due text that cannot be read fails rather than saving a reminder that never comes due.
        const std::optional<QDateTime> due = ChatDateCoding::date(dueISO->trimmed());
        if (!due)
            throw EventKitError(Kind::badInput, unreadableDueTime);
        const QDateTime local = due->toLocalTime();
        reminder.due = DueComponents{local.date().year(), local.date().month(), local.date().day(), local.time().hour(),
                                     local.time().minute()};
    }
    try {
        return m_store->createReminder(reminder);
    } catch (const CalendarStoreError &error) {
        rethrow(error, noRemindersList);
    }
}

} // namespace quillstead
