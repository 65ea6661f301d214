#pragma once

// On Linux: iCalendar files in the data folder, through CalendarStore; the name is the calendar
// service's everywhere else in the product, kept so the two read alike.
// The one service through which the assistant reaches this computer's own calendars and reminders:
// access, reading for the uploads, new events and reminders, and the reminders screen's edits. Over a
// CalendarStore, by default the iCalendar files of the data folder. Calendars and lists of a Google
// source are never read nor chosen. Main thread; reads run on a pool thread and are awaited.

#include "core/Services/LocalSources/EventKitMapping.h"
#include "platform/Calendar/CalendarStore.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace quillstead {

// Whether a settings row shows access as granted, askable or blocked.
namespace EventKitAccessPolicy {
enum class Standing {
    granted,
    ask,
    blocked,
};
Standing standing(CalendarAuthorization status);
} // namespace EventKitAccessPolicy

class EventKitService
{
public:
    // Where the person looks after a calendar file that could not be read whole.
    static inline const QString lookAfterText
        = QStringLiteral("your calendars and reminders: Ondi reads the iCalendar files in that folder");

    class EventKitError : public std::exception
    {
    public:
        enum class Kind {
            accessDenied,
            notFound,
            badInput,
        };
        EventKitError(Kind kind, QString message)
            : m_kind(kind)
            , m_message(std::move(message))
        {
        }
        Kind kind() const { return m_kind; }
        // The user's text.
        const QString &message() const { return m_message; }
        const char *what() const noexcept override { return "EventKitError"; }

    private:
        Kind m_kind;
        QString m_message;
    };

    explicit EventKitService(std::unique_ptr<CalendarStore> store);
    // The file store under Application Support.
    static EventKitService *makeDefault();
    static EventKitService &shared();

    // Asks only when access was never decided (which only a scripted store reports); a new grant
    // runs the mirror (the uploads, then the change observer).
    bool ensureEventsAccess();
    bool ensureRemindersAccess();
    CalendarAuthorization authorizationStatus(CalendarEntity entity);
    // What a new grant starts; set by the application's wiring, not awaited.
    void setMirrorStarter(std::function<void()> start) { m_startMirror = std::move(start); }
    CalendarStore &store() { return *m_store; }

    // Occurrences from daysBack days before now to daysAhead days after; empty without access.
    QCoro::Task<QList<LocalCalendarEvent>> fetchEvents(int daysBack, int daysAhead);
    QCoro::Task<QList<LocalReminderItem>> fetchReminders();

    // Both times are internet date-times with a zone, fractional seconds allowed. Returns the new
    // event's identifier. Throws EventKitError, or CalendarStoreError when saving fails.
    QString createEvent(const QString &title, const QString &startISO, const QString &endISO,
                        const std::optional<QString> &notes, const std::optional<QString> &location);
    // The due time, when given, is kept as this computer's wall-clock minute with one alarm at the
    // instant. Throws as createEvent.
    QString createReminder(const QString &title, const std::optional<QString> &dueISO,
                           const std::optional<QString> &notes);
    // These three throw EventKitError (accessDenied, notFound) or CalendarStoreError.
    void completeReminder(const QString &id);
    // An absent or unreadable due leaves the due date and alarms as they are.
    void updateReminder(const QString &id, const std::optional<QString> &title, const std::optional<QString> &dueISO);
    void deleteReminder(const QString &id);

    // Flattening, exposed for tests and the fuzz target.
    static LocalCalendarEvent flatten(const EventOccurrence &occurrence);
    static LocalReminderItem flatten(const StoredReminder &reminder);
    static QString isoText(const QDateTime &instant);

    // Defined in the source file: an inline QString is initialised at start by every file that includes this.
    static const QString eventsDenied;
    static const QString remindersDenied;
    static const QString unreadableEventTime;
    static const QString unreadableDueTime;
    static const QString noCalendar;
    static const QString noRemindersList;
    static const QString reminderGone;

private:
    bool ensureAccess(CalendarEntity entity);
    // The default collection when it is writable and not Google's, else the first such one.
    QString writableTarget(CalendarEntity entity);
    // Throws accessDenied or notFound unless the identifier names a reminder.
    void requireReminder(const QString &id);

    std::unique_ptr<CalendarStore> m_store;
    std::function<void()> m_startMirror;
};

} // namespace quillstead
