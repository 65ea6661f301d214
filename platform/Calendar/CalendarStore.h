#pragma once

// Where this computer keeps its own calendars and reminders lists: an interface, the iCalendar files
// of the data folder (ICalendarFileStore) and an in-memory store for tests. Creating items only;
// nothing here reads, changes or watches what is stored. Main thread.

#include <QDateTime>
#include <QString>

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

struct NewCalendarEvent
{
    QString title;
    QDateTime start;
    QDateTime end;
    std::optional<QString> notes;
    std::optional<QString> location;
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
};

class CalendarStoreError : public std::exception
{
public:
    enum class Kind {
        noWritableCollection, // the default calendar or list cannot be made or written
        writeFailed,          // the item could not be saved; the text says why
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
};

} // namespace quillstead
