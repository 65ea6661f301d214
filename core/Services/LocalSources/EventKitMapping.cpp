/*
 * Turns local calendar and reminder records into content hashes and JSON objects, and settles two
 * small rules on sources and snoozes. Absent and empty optional texts are treated alike in both
 * forms: the hash sees an empty string, the object leaves the key out. The wire functions take a
 * ready hash and neither compute nor check it.
 */
#include "core/Services/LocalSources/EventKitMapping.h"

#include "core/Services/Contacts/LocalDataSync.h"

#include <QStringList>

#include <cstdlib>

namespace quillstead::EventKitMapping {

namespace {

QString flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

void putIfNonEmpty(QJsonObject &object, const QString &key, const std::optional<QString> &value)
{
    if (value && !value->isEmpty())
        object.insert(key, *value);
}

} // namespace

QString sha256Hex(const QString &text)
{
    return LocalDataSync::sha256Hex(text.toUtf8());
}

QString eventContentHash(const LocalCalendarEvent &event)
{
    // The list goes by position: an absent field still takes its place as an empty string, so a
    // text that moves from location to calendarName gives a different list. Reordering or adding
    // fields changes what is hashed even for records that stayed the same.
    return LocalDataSync::contentHash(
        QStringList{event.summary, event.start, event.end, flag(event.allDay), event.location.value_or(QString()),
                    event.calendarName.value_or(QString()), event.sourceAccount.value_or(QString()),
                    event.notes.value_or(QString())});
}

QString reminderContentHash(const LocalReminderItem &reminder)
{
    // A priority of 5 enters as "5", an absent one as an empty string.
    return LocalDataSync::contentHash(QStringList{reminder.title, reminder.due.value_or(QString()),
                                                  flag(reminder.completed), reminder.listName.value_or(QString()),
                                                  reminder.notes.value_or(QString()),
                                                  reminder.priority ? QString::number(*reminder.priority) : QString()});
}

QJsonObject eventWire(const LocalCalendarEvent &event, const std::optional<QString> &contentHash)
{
    QJsonObject object{{QStringLiteral("id"), event.id},
                       {QStringLiteral("summary"), event.summary},
                       {QStringLiteral("start"), event.start},
                       {QStringLiteral("end"), event.end},
                       {QStringLiteral("all_day"), event.allDay}};
    putIfNonEmpty(object, QStringLiteral("location"), event.location);
    putIfNonEmpty(object, QStringLiteral("calendar_name"), event.calendarName);
    putIfNonEmpty(object, QStringLiteral("source_account"), event.sourceAccount);
    // An event's notes travel under "description", a reminder's under "notes".
    putIfNonEmpty(object, QStringLiteral("description"), event.notes);
    if (contentHash)
        object.insert(QStringLiteral("content_hash"), *contentHash);
    return object;
}

QJsonObject reminderWire(const LocalReminderItem &reminder, const std::optional<QString> &contentHash)
{
    QJsonObject object{{QStringLiteral("id"), reminder.id},
                       {QStringLiteral("title"), reminder.title},
                       {QStringLiteral("completed"), reminder.completed}};
    putIfNonEmpty(object, QStringLiteral("due"), reminder.due);
    putIfNonEmpty(object, QStringLiteral("list_name"), reminder.listName);
    putIfNonEmpty(object, QStringLiteral("notes"), reminder.notes);
    if (reminder.priority)
        object.insert(QStringLiteral("priority"), *reminder.priority);
    if (contentHash)
        object.insert(QStringLiteral("content_hash"), *contentHash);
    return object;
}

bool isGoogleSourceTitle(const std::optional<QString> &title)
{
    if (!title)
        return false;
    const QString lower = title->toLower();
    // A match anywhere in the title is enough, as in "Work Gmail".
    return lower.contains(QLatin1String("google")) || lower.contains(QLatin1String("gmail"));
}

bool snoozedStatusSurvives(bool storedIsSnoozed, const std::optional<QDateTime> &storedFire,
                           const std::optional<QDateTime> &due)
{
    if (!storedIsSnoozed || !storedFire || !due)
        return false;
    // The distance counts in both directions: a fire time of 09:00:00 survives a due time of
    // 08:59:01 or 09:00:59, but not 09:01:00, which is exactly 60,000 ms away.
    return std::llabs(storedFire->msecsTo(*due)) < 60'000;
}

} // namespace quillstead::EventKitMapping
