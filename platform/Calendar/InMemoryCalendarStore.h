#pragma once

#include "platform/Calendar/CalendarStore.h"

#include <QList>

#include <utility>

namespace quillstead {

// A store for tests: keeps what it is given, answers the access it is told, and fails the next
// create when a failure is set.
class InMemoryCalendarStore final : public CalendarStore
{
public:
    CalendarAuthorization authorization(CalendarEntity entity) override
    {
        return entity == CalendarEntity::event ? eventsAccess : remindersAccess;
    }
    QString createEvent(const NewCalendarEvent &event) override
    {
        failIfSet();
        events.append(event);
        return QStringLiteral("event-%1").arg(events.size());
    }
    QString createReminder(const NewReminder &reminder) override
    {
        failIfSet();
        reminders.append(reminder);
        return QStringLiteral("reminder-%1").arg(reminders.size());
    }

    CalendarAuthorization eventsAccess = CalendarAuthorization::fullAccess;
    CalendarAuthorization remindersAccess = CalendarAuthorization::fullAccess;
    std::optional<CalendarStoreError> nextFailure;
    QList<NewCalendarEvent> events;
    QList<NewReminder> reminders;

private:
    void failIfSet()
    {
        if (std::optional<CalendarStoreError> failure = std::exchange(nextFailure, std::nullopt))
            throw *failure;
    }
};

} // namespace quillstead
