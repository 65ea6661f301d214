#pragma once

// The one service through which actions reach this computer's own calendar and reminders: access,
// its status, and new events and reminders in the default calendar and list. Over a CalendarStore,
// by default the iCalendar files of the data folder. Never asks the user anything. Main thread.

#include "platform/Calendar/CalendarStore.h"

#include <QString>

#include <exception>
#include <memory>
#include <optional>

namespace quillstead {

class EventKitService
{
public:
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

    bool ensureEventsAccess();
    bool ensureRemindersAccess();
    CalendarAuthorization authorizationStatus(CalendarEntity entity);

    // Both times are internet date-times with a zone, fractional seconds allowed. Returns the new
    // event's identifier. Throws EventKitError, or CalendarStoreError when saving fails.
    QString createEvent(const QString &title, const QString &startISO, const QString &endISO,
                        const std::optional<QString> &notes, const std::optional<QString> &location);
    // The due time, when given, is kept as this computer's wall-clock minute. Throws as createEvent.
    QString createReminder(const QString &title, const std::optional<QString> &dueISO,
                           const std::optional<QString> &notes);

    static inline const QString eventsDenied = QStringLiteral("Calendar access not granted.");
    static inline const QString remindersDenied = QStringLiteral("Reminders access not granted.");
    static inline const QString unreadableEventTime = QStringLiteral("Couldn't parse the event time.");
    static inline const QString unreadableDueTime = QStringLiteral("Couldn't parse the reminder time.");
    static inline const QString noCalendar = QStringLiteral("No writable calendar found on this computer.");
    static inline const QString noRemindersList = QStringLiteral("No writable reminders list found on this computer.");

private:
    std::unique_ptr<CalendarStore> m_store;
};

} // namespace quillstead
