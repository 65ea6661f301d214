/*
 * Answers calendar and reminder calls from public fields that a test sets beforehand and reads
 * afterwards. Each write passes failIfSet before it changes anything, so a scripted failure leaves
 * the recorded data as it was. A created reminder also goes into stored, where reading, lookup,
 * update and removal find it. A created event goes only into events; occurrences and lookup read
 * occurrenceList, which the test fills itself. Reads neither check the access fields nor use up a
 * scripted failure.
 */
#pragma once

#include "platform/Calendar/CalendarStore.h"

#include <QList>

#include <algorithm>
#include <utility>

namespace quillstead {

// A store for tests that scripts everything: the access it answers (every raw value, which the file
// store never gives), what a request grants, its collections, default, occurrences and reminders,
// and a failure for the next write.
class InMemoryCalendarStore final : public CalendarStore
{
public:
    InMemoryCalendarStore()
    {
        calendars
            = {{QStringLiteral("cal-local"), QStringLiteral("Calendar"), QStringLiteral("On this computer"), true}};
        lists = {{QStringLiteral("list-local"), QStringLiteral("Reminders"), QStringLiteral("On this computer"), true}};
        // The defaults are copies: a test that later edits calendars or lists must set these too
        // if they are to match.
        defaultCalendar = calendars.first();
        defaultList = lists.first();
    }

    CalendarAuthorization authorization(CalendarEntity entity) override
    {
        return entity == CalendarEntity::event ? eventsAccess : remindersAccess;
    }
    bool requestAccess(CalendarEntity entity) override
    {
        // Counts requests for both entities together, granted or not. The answer is also stored,
        // so a later authorization call for the same entity agrees with it.
        ++requests;
        CalendarAuthorization &access = entity == CalendarEntity::event ? eventsAccess : remindersAccess;
        access = grantOnRequest ? CalendarAuthorization::fullAccess : CalendarAuthorization::denied;
        return grantOnRequest;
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
        created.append(reminder);
        // Numbered from created, which removeReminder leaves alone, so an identifier is not given
        // out again after a removal.
        const QString id = QStringLiteral("reminder-%1").arg(created.size());
        // value(0) gives a default-constructed collection when a test has emptied lists, where
        // first() would need an element.
        stored.append({id, reminder.title, std::nullopt, false, reminder.notes, 0, lists.value(0)});
        return id;
    }
    QList<CalendarCollection> collections(CalendarEntity entity) override
    {
        return entity == CalendarEntity::event ? calendars : lists;
    }
    std::optional<CalendarCollection> defaultCollection(CalendarEntity entity) override
    {
        return entity == CalendarEntity::event ? defaultCalendar : defaultList;
    }
    ReadResult<EventOccurrence> occurrences(const QDateTime &from, const QDateTime &to,
                                            const QStringList &names) override
    {
        ReadResult<EventOccurrence> out;
        for (const EventOccurrence &occurrence : occurrenceList) {
            // Overlap with both ends exclusive: for a range of 11:00 to 12:00, an event from 10:00
            // to 11:00 is left out and one from 10:00 to 11:01 is kept. No names match nothing,
            // not everything.
            if (names.contains(occurrence.collection.identifier) && occurrence.start < to && occurrence.end > from)
                out.items.append(occurrence);
        }
        return out;
    }
    ReadResult<StoredReminder> reminders(const QStringList &names) override
    {
        ReadResult<StoredReminder> out;
        for (const StoredReminder &reminder : stored) {
            if (names.contains(reminder.list.identifier))
                out.items.append(reminder);
        }
        return out;
    }
    std::optional<CalendarEntity> lookup(const QString &identifier) override
    {
        // Reminders are searched first, so an identifier present in both lists answers reminder.
        if (find(identifier))
            return CalendarEntity::reminder;
        for (const EventOccurrence &occurrence : occurrenceList) {
            if (occurrence.identifier == identifier)
                return CalendarEntity::event;
        }
        return std::nullopt;
    }
    void updateReminder(const QString &identifier, const ReminderChange &change) override
    {
        // The lookup comes before failIfSet: an unknown identifier throws notFound and leaves the
        // scripted failure waiting for the next write. The pointer leads into stored, which must
        // not grow or shrink before its last use here.
        StoredReminder *reminder = existing(identifier);
        failIfSet();
        changes.append({identifier, change});
        if (change.completed)
            reminder->completed = *change.completed;
        if (change.title)
            reminder->title = change.title;
    }
    void removeReminder(const QString &identifier) override
    {
        // Called only for its throw when the identifier is unknown.
        existing(identifier);
        failIfSet();
        stored.removeIf([&](const StoredReminder &reminder) { return reminder.identifier == identifier; });
    }

    CalendarAuthorization eventsAccess = CalendarAuthorization::fullAccess;
    CalendarAuthorization remindersAccess = CalendarAuthorization::fullAccess;
    bool grantOnRequest = true;
    int requests = 0;
    std::optional<CalendarStoreError> nextFailure;
    QList<CalendarCollection> calendars;
    QList<CalendarCollection> lists;
    std::optional<CalendarCollection> defaultCalendar;
    std::optional<CalendarCollection> defaultList;
    QList<EventOccurrence> occurrenceList;
    QList<StoredReminder> stored;
    QList<NewCalendarEvent> events;
    QList<NewReminder> created;
    QList<std::pair<QString, ReminderChange>> changes;

private:
    void failIfSet()
    {
        // The failure is taken out before it is thrown, so it fails one write and the next
        // succeeds.
        if (std::optional<CalendarStoreError> failure = std::exchange(nextFailure, std::nullopt))
            throw *failure;
    }
    StoredReminder *find(const QString &identifier)
    {
        const auto at = std::find_if(stored.begin(), stored.end(),
                                     [&](const StoredReminder &reminder) { return reminder.identifier == identifier; });
        return at == stored.end() ? nullptr : &*at;
    }
    StoredReminder *existing(const QString &identifier)
    {
        StoredReminder *reminder = find(identifier);
        if (!reminder)
            throw CalendarStoreError(CalendarStoreError::Kind::notFound, identifier);
        return reminder;
    }
};

} // namespace quillstead
