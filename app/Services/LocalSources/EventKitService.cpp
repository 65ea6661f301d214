/*
 * Reads and edits calendars and reminders through one CalendarStore and turns its records into
 * flat items. Reads check access without asking, pick the non-Google collections on the calling
 * thread, then query and flatten on a pool thread. Creating may ask for access and then picks a
 * target collection, while completing, updating and deleting first go through requireReminder().
 * Errors from the final store call of an edit pass through rethrow(), which gives two kinds a text
 * for the user and lets the rest out unchanged.
 */
#include "app/Services/LocalSources/EventKitService.h"

#include "core/Services/Async/Clock.h"
#include "core/Services/Async/OffThread.h"
#include "core/Services/Coding/ChatDateCoding.h"
#include "core/Services/Coding/StorageHealth.h"
#include "core/Services/Config/AppPaths.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/Logger.h"
#include "platform/Calendar/ICalendarFileStore.h"

#include <QThreadPool>

namespace quillstead {

const QString EventKitService::eventsDenied = QStringLiteral("Calendar access not granted.");
const QString EventKitService::remindersDenied = QStringLiteral("Reminders access not granted.");
const QString EventKitService::unreadableEventTime = QStringLiteral("Couldn't parse the event time.");
const QString EventKitService::unreadableDueTime = QStringLiteral("Couldn't parse the reminder time.");
const QString EventKitService::noCalendar = QStringLiteral("No writable calendar found on this computer.");
const QString EventKitService::noRemindersList = QStringLiteral("No writable reminders list found on this computer.");
const QString EventKitService::reminderGone = QStringLiteral("That reminder no longer exists on this computer.");

namespace {

using Kind = EventKitService::EventKitError::Kind;

// A store error other than a failed write is the missing writable collection.
[[noreturn]] void rethrow(const CalendarStoreError &error, const QString &noCollection)
{
    // The caller supplies the text because the same kind means a missing calendar in createEvent()
    // and a missing list in the reminder methods.
    if (error.kind() == CalendarStoreError::Kind::noWritableCollection)
        throw EventKitService::EventKitError(Kind::accessDenied, noCollection);
    if (error.kind() == CalendarStoreError::Kind::notFound)
        throw EventKitService::EventKitError(Kind::notFound, EventKitService::reminderGone);
    // Other kinds leave as CalendarStoreError, so a caller of the edits must be ready for either
    // exception type.
    throw error;
}

// The test for a write target. Reading goes through the looser nonGoogle(), which keeps read-only
// collections as well.
bool usable(const CalendarCollection &collection)
{
    return collection.writable && !EventKitMapping::isGoogleSourceTitle(collection.sourceTitle);
}

QStringList nonGoogle(const QList<CalendarCollection> &collections)
{
    QStringList out;
    for (const CalendarCollection &collection : collections) {
        if (!EventKitMapping::isGoogleSourceTitle(collection.sourceTitle))
            out.append(collection.identifier);
    }
    return out;
}

// Converts to the local zone before splitting, and drops the seconds: at UTC+2, 22:30:45 UTC
// becomes 0:30 on the following day.
DueComponents wallClockMinute(const QDateTime &instant)
{
    const QDateTime local = instant.toLocalTime();
    return {local.date().year(), local.date().month(), local.date().day(), local.time().hour(), local.time().minute()};
}

// Folds empty text into absent, so a flattened item has one way to say there is none. Text of only
// spaces is kept.
std::optional<QString> nonEmpty(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? text : std::nullopt;
}

} // namespace

EventKitAccessPolicy::Standing EventKitAccessPolicy::standing(CalendarAuthorization status)
{
    switch (status) {
    case CalendarAuthorization::fullAccess:
        return Standing::granted;
    case CalendarAuthorization::notDetermined:
        return Standing::ask;
    // Every status other than full access and undecided counts as blocked, including one added to
    // the enum later.
    default:
        return Standing::blocked;
    }
}

EventKitService::EventKitService(std::unique_ptr<CalendarStore> store)
    : m_store(std::move(store))
{
}

// Returns a bare pointer to a new object, so the caller takes over ownership.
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

bool EventKitService::ensureAccess(CalendarEntity entity)
{
    const CalendarAuthorization status = m_store->authorization(entity);
    // A decided status returns here, so neither the request nor the mirror start is repeated for
    // it.
    if (status != CalendarAuthorization::notDetermined)
        return status == CalendarAuthorization::fullAccess;
    const bool granted = m_store->requestAccess(entity);
    qCInfo(Log::app, "EventKitService::ensureAccess: %s %s", entity == CalendarEntity::event ? "calendar" : "reminders",
           granted ? "granted — starting the mirror" : "refused");
    // The starter runs inside this call, so when createEvent() triggered the request, the mirror
    // is started before the event is written. Without a starter the grant still counts.
    if (granted && m_startMirror)
        m_startMirror();
    return granted;
}

bool EventKitService::ensureEventsAccess()
{
    return ensureAccess(CalendarEntity::event);
}

bool EventKitService::ensureRemindersAccess()
{
    return ensureAccess(CalendarEntity::reminder);
}

// Whole seconds in UTC with a closing Z: 14:05:09.750 at UTC+2 ends in T12:05:09Z. An invalid
// instant gives empty text.
QString EventKitService::isoText(const QDateTime &instant)
{
    return instant.toUTC().toString(Qt::ISODate);
}

LocalCalendarEvent EventKitService::flatten(const EventOccurrence &occurrence)
{
    LocalCalendarEvent event;
    event.allDay = occurrence.allDay;
    // All-day events carry plain dates. Sent through isoText(), local midnight at UTC+2 would
    // become 22:00 on the day before.
    event.start = occurrence.allDay ? occurrence.firstDay.toString(Qt::ISODate) : isoText(occurrence.start);
    event.end = occurrence.allDay ? occurrence.lastDay.toString(Qt::ISODate) : isoText(occurrence.end);
    // Needs event.start to be set already. The start keeps occurrences with the same identifier
    // apart, and it also means that an event moved in time gets a new id.
    event.id = occurrence.identifier + QLatin1Char('|') + event.start;
    // The placeholder stands in only for an absent title; an empty one stays empty.
    event.summary = occurrence.title.value_or(QStringLiteral("(no title)"));
    event.location = nonEmpty(occurrence.location);
    event.calendarName = occurrence.collection.title;
    event.sourceAccount = occurrence.collection.sourceTitle;
    event.notes = nonEmpty(occurrence.notes);
    return event;
}

LocalReminderItem EventKitService::flatten(const StoredReminder &reminder)
{
    LocalReminderItem item;
    item.id = reminder.identifier;
    item.title = reminder.title.value_or(QStringLiteral("(untitled)"));
    if (reminder.due)
        item.due = isoText(*reminder.due);
    item.completed = reminder.completed;
    item.listName = reminder.list.title;
    item.notes = nonEmpty(reminder.notes);
    // In iCalendar a priority of 0 means undefined, so the item's field is left unset.
    if (reminder.priority != 0)
        item.priority = reminder.priority;
    return item;
}

QCoro::Task<QList<LocalCalendarEvent>> EventKitService::fetchEvents(int daysBack, int daysAhead)
{
    // Only looks at the status: unlike createEvent(), a read never leads to an access request.
    if (m_store->authorization(CalendarEntity::event) != CalendarAuthorization::fullAccess)
        co_return {};
    const QStringList calendars = nonGoogle(m_store->collections(CalendarEntity::event));
    // Stopping here means the store is never queried with an empty list of calendars.
    if (calendars.isEmpty())
        co_return {};
    // One clock reading serves both ends, so the window is exactly daysBack plus daysAhead days: 7
    // and 30 span 37.
    const QDateTime now = Clock::shared().now();
    const QDateTime from = now.addDays(-daysBack);
    const QDateTime to = now.addDays(daysAhead);
    CalendarStore *store = m_store.get();
    // Runs on a pool thread with its own copies of the window and the list, but with a plain
    // pointer to the store. The service must therefore live until the read ends, and occurrences()
    // has to cope with calls made meanwhile from the main thread.
    std::function<QList<LocalCalendarEvent>()> read = [store, from, to, calendars] {
        QList<LocalCalendarEvent> out;
        const ReadResult<EventOccurrence> read = store->occurrences(from, to, calendars);
        // Unreadable files do not fail the fetch: they are reported from the pool thread, and the
        // items that could be read are still returned.
        StorageHealth::shared().noteUnreadable(read.unreadable, EventKitService::lookAfterText);
        for (const EventOccurrence &occurrence : read.items)
            out.append(flatten(occurrence));
        return out;
    };
    co_return co_await runOffThread(*QThreadPool::globalInstance(), std::move(read));
}

// Follows the same path as fetchEvents(), with the same lifetime rule for the store, but has no
// time window and does not filter out completed reminders.
QCoro::Task<QList<LocalReminderItem>> EventKitService::fetchReminders()
{
    if (m_store->authorization(CalendarEntity::reminder) != CalendarAuthorization::fullAccess)
        co_return {};
    const QStringList lists = nonGoogle(m_store->collections(CalendarEntity::reminder));
    if (lists.isEmpty())
        co_return {};
    CalendarStore *store = m_store.get();
    std::function<QList<LocalReminderItem>()> read = [store, lists] {
        QList<LocalReminderItem> out;
        const ReadResult<StoredReminder> read = store->reminders(lists);
        StorageHealth::shared().noteUnreadable(read.unreadable, EventKitService::lookAfterText);
        for (const StoredReminder &reminder : read.items)
            out.append(flatten(reminder));
        return out;
    };
    co_return co_await runOffThread(*QThreadPool::globalInstance(), std::move(read));
}

QString EventKitService::writableTarget(CalendarEntity entity)
{
    // The default gets the same test as the others. If it is read-only and the store lists a
    // Google calendar and then a writable local one, the local one is chosen. The result is always
    // a usable collection, since finding none throws.
    const std::optional<CalendarCollection> fallback = m_store->defaultCollection(entity);
    if (fallback && usable(*fallback))
        return fallback->identifier;
    for (const CalendarCollection &collection : m_store->collections(entity)) {
        if (usable(collection))
            return collection.identifier;
    }
    throw EventKitError(Kind::accessDenied, entity == CalendarEntity::event ? noCalendar : noRemindersList);
}

QString EventKitService::createEvent(const QString &title, const QString &startISO, const QString &endISO,
                                     const std::optional<QString> &notes, const std::optional<QString> &location)
{
    if (!ensureEventsAccess())
        throw EventKitError(Kind::accessDenied, eventsDenied);
    // Both times are read before a calendar is chosen, so unreadable text is reported as badInput
    // even where no calendar is writable, and nothing has been stored by then.
    const std::optional<QDateTime> start = ChatDateCoding::date(startISO);
    const std::optional<QDateTime> end = ChatDateCoding::date(endISO);
    if (!start || !end)
        throw EventKitError(Kind::badInput, unreadableEventTime);
    const QString target = writableTarget(CalendarEntity::event);
    try {
        return m_store->createEvent({title, *start, *end, notes, location, target});
    } catch (const CalendarStoreError &error) {
        // rethrow() is marked noreturn, which is why no return statement has to follow the
        // handler.
        rethrow(error, noCalendar);
    }
}

QString EventKitService::createReminder(const QString &title, const std::optional<QString> &dueISO,
                                        const std::optional<QString> &notes)
{
    if (!ensureRemindersAccess())
        throw EventKitError(Kind::accessDenied, remindersDenied);
    NewReminder reminder{title, notes, std::nullopt, std::nullopt, std::nullopt};
    // Blank text counts as no due time, so "  " saves a reminder without due or alarm instead of
    // failing.
    if (dueISO && !dueISO->trimmed().isEmpty()) {
        // A due text that cannot be read fails rather than saving a reminder that never comes due.
        const std::optional<QDateTime> due = ChatDateCoding::date(dueISO->trimmed());
        if (!due)
            throw EventKitError(Kind::badInput, unreadableDueTime);
        // Due and alarm are set together from one instant but differ in precision: for 9:15:40
        // local time the due is 9:15, while the alarm keeps the 40 seconds.
        reminder.due = wallClockMinute(*due);
        reminder.alarm = *due;
    }
    reminder.collection = writableTarget(CalendarEntity::reminder);
    try {
        return m_store->createReminder(reminder);
    } catch (const CalendarStoreError &error) {
        rethrow(error, noRemindersList);
    }
}

void EventKitService::requireReminder(const QString &id)
{
    if (m_store->authorization(CalendarEntity::reminder) != CalendarAuthorization::fullAccess)
        throw EventKitError(Kind::accessDenied, remindersDenied);
    // An identifier that names an event is refused too, so the reminder edits cannot touch
    // calendar events. The reminder may still vanish between this check and the edit; a notFound
    // from the store then ends in the same text through rethrow().
    if (m_store->lookup(id) != CalendarEntity::reminder)
        throw EventKitError(Kind::notFound, reminderGone);
}

void EventKitService::completeReminder(const QString &id)
{
    requireReminder(id);
    try {
        // Only the first field is set; title, due and alarm are passed as absent.
        m_store->updateReminder(id, {true, std::nullopt, std::nullopt, std::nullopt});
    } catch (const CalendarStoreError &error) {
        rethrow(error, noRemindersList);
    }
}

void EventKitService::updateReminder(const QString &id, const std::optional<QString> &title,
                                     const std::optional<QString> &dueISO)
{
    requireReminder(id);
    ReminderChange change{std::nullopt, title, std::nullopt, std::nullopt};
    if (dueISO) {
        // Unlike createReminder(), unreadable text does not throw here: a new title in the same
        // call is still saved. It follows that this method can move a due time but not clear one.
        if (const std::optional<QDateTime> due = ChatDateCoding::date(dueISO->trimmed())) {
            change.due = wallClockMinute(*due);
            // Set along with the due, so that the alarm moves with it.
            change.alarm = *due;
        }
    }
    try {
        m_store->updateReminder(id, change);
    } catch (const CalendarStoreError &error) {
        rethrow(error, noRemindersList);
    }
}

void EventKitService::deleteReminder(const QString &id)
{
    requireReminder(id);
    try {
        m_store->removeReminder(id);
    } catch (const CalendarStoreError &error) {
        // This method picks no collection itself; the list text is used only if the store reports
        // that kind of error.
        rethrow(error, noRemindersList);
    }
}

} // namespace quillstead
