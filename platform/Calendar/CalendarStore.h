#pragma once

// Where this computer keeps its own calendars and reminders lists: an interface, the iCalendar files
// of the data folder (ICalendarFileStore) and an in-memory store for tests. Reads may run on any
// thread (the service runs them off the GUI thread); writes on the main thread.

#include "core/Services/Coding/UnreadableFile.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

namespace quillstead {

enum class CalendarEntity {
    event,
    reminder,
};

// The five answers a desktop calendar service can give. Linux never asks the user, so the file store
// answers only fullAccess or denied.
enum class CalendarAuthorization {
    notDetermined,
    restricted,
    denied,
    fullAccess,
    writeOnly,
};

// A calendar or a reminders list.
struct CalendarCollection
{
    // Stable for the store; the file store uses the folder's path.
    QString identifier;
    QString title;
    // The account that holds it; for the file store the source folder's name.
    std::optional<QString> sourceTitle;
    bool writable = false;
    bool operator==(const CalendarCollection &) const = default;
};

struct NewCalendarEvent
{
    QString title;
    QDateTime start;
    QDateTime end;
    std::optional<QString> notes;
    std::optional<QString> location;
    // The collection's identifier; none: the store's default.
    std::optional<QString> collection;
};

// A due time as wall-clock fields without a zone: it stays at that hour wherever the user travels.
struct DueComponents
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    bool operator==(const DueComponents &) const = default;
};

struct NewReminder
{
    QString title;
    std::optional<QString> notes;
    std::optional<DueComponents> due;
    // One alarm at this instant.
    std::optional<QDateTime> alarm;
    std::optional<QString> collection;
};

// One occurrence of a stored event in a window.
struct EventOccurrence
{
    // The item's identifier: its UID, else its file name; the same for every occurrence.
    QString identifier;
    std::optional<QString> title;
    QDateTime start;
    QDateTime end;
    bool allDay = false;
    // All-day only: the first and the last day (the stored end is the day after the last).
    QDate firstDay;
    QDate lastDay;
    std::optional<QString> location;
    std::optional<QString> notes;
    CalendarCollection collection;
    bool operator==(const EventOccurrence &) const = default;
};

struct StoredReminder
{
    QString identifier;
    std::optional<QString> title;
    // The due time as an instant (a floating due is read in this computer's zone).
    std::optional<QDateTime> due;
    bool completed = false;
    std::optional<QString> notes;
    // 0: none.
    int priority = 0;
    CalendarCollection list;
    bool operator==(const StoredReminder &) const = default;
};

// What an update of a reminder changes; an absent member stays as it is.
struct ReminderChange
{
    std::optional<bool> completed;
    std::optional<QString> title;
    std::optional<DueComponents> due;
    // With a new due: absolute alarms are replaced by one at this instant; relative ones stay.
    std::optional<QDateTime> alarm;
};

class CalendarStoreError : public std::exception
{
public:
    enum class Kind {
        noWritableCollection, // the default calendar or list cannot be made or written
        writeFailed,          // the item could not be saved or removed; the text says why
        notFound,             // no item of that kind has the identifier
    };
    CalendarStoreError(Kind kind, QString text)
        : m_kind(kind)
        , m_text(std::move(text))
    {
    }
    Kind kind() const { return m_kind; }
    const QString &text() const { return m_text; }
    const char *what() const noexcept override { return "CalendarStoreError"; }

private:
    Kind m_kind;
    QString m_text;
};

class CalendarStore
{
public:
    virtual ~CalendarStore() = default;

    // May prepare what access needs (the file store makes its root folder); never asks the user.
    virtual CalendarAuthorization authorization(CalendarEntity entity) = 0;
    // Both save into the default calendar or reminders list and return the new item's identifier.
    // Throw CalendarStoreError.
    virtual QString createEvent(const NewCalendarEvent &event) = 0;
    virtual QString createReminder(const NewReminder &reminder) = 0;

    // Linux never prompts: the answer is the authorization; only the in-memory store scripts one.
    virtual bool requestAccess(CalendarEntity entity)
    {
        return authorization(entity) == CalendarAuthorization::fullAccess;
    }
    // Ordered by name.
    virtual QList<CalendarCollection> collections(CalendarEntity entity) = 0;
    // The collection new items go to when none is named; none when it does not exist yet.
    virtual std::optional<CalendarCollection> defaultCollection(CalendarEntity entity) = 0;
    // Occurrences overlapping [from, to) in the named collections, and the item files that could not
    // be read whole (by path, with why). Any thread.
    virtual ReadResult<EventOccurrence> occurrences(const QDateTime &from, const QDateTime &to,
                                                    const QStringList &collections)
        = 0;
    // Completed and open alike, and the item files that could not be read whole. Any thread.
    virtual ReadResult<StoredReminder> reminders(const QStringList &lists) = 0;
    // Which kind of item has the identifier, if any.
    virtual std::optional<CalendarEntity> lookup(const QString &identifier) = 0;
    // Both throw CalendarStoreError (notFound when no reminder has the identifier).
    virtual void updateReminder(const QString &identifier, const ReminderChange &change) = 0;
    virtual void removeReminder(const QString &identifier) = 0;
    // Folders and files whose changes mean the stored items changed; empty when the store tells no one.
    virtual QStringList watchedPaths() { return {}; }
};

} // namespace quillstead
