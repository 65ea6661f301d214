/*
 * Works out when a stored reminder is due and converts the list of reminders to and from JSON. The
 * due time is derived anew from the trigger and the last delivery, so recording a delivery is what
 * moves a repeating reminder on. Repeating times are walked day by day in the user's zone, each
 * day's wall time being turned into an instant. On the reading side readEntry alone judges an
 * entry: decode and readableEntries skip what it rejects, while readsWhole reports it.
 */
#include "core/Actions/Appliers/NotificationSchedule.h"

#include "core/Services/Coding/JsonSalvage.h"

#include "core/Services/Coding/ChatDateCoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <limits>

namespace quillstead {

namespace {

// QDate counts Monday as 1 and Sunday as 7, so Sunday gives 7 % 7 + 1 = 1, Monday 2 and Saturday
// 7.
int sundayFirstWeekday(const QDate &date)
{
    return date.dayOfWeek() % 7 + 1;
}

// The instant a zone shows `wall` (a wall time written as if it were UTC) at, earliest first; for a
// skipped wall time, the first instant after the gap.
QDateTime resolveWallTime(const QDateTime &wall, const QTimeZone &zone)
{
    // Offsets are shorter than a day, so probing a day to either side catches the offset before
    // and after a change close to `wall`.
    const int offsets[]
        = {zone.offsetFromUtc(wall.addSecs(-86400)), zone.offsetFromUtc(wall), zone.offsetFromUtc(wall.addSecs(86400))};
    std::optional<QDateTime> earliest;
    for (const int offset : offsets) {
        // A candidate counts only if the zone really uses that offset then. When clocks go from +2
        // h to +1 h at 01:00 UTC, 02:30 fits both 00:30 and 01:30 UTC, and the earlier wins.
        const QDateTime candidate = wall.addSecs(-offset);
        if (zone.offsetFromUtc(candidate) == offset && (!earliest || candidate < *earliest))
            earliest = candidate;
    }
    if (earliest)
        return *earliest;
    // In a gap the shown time jumps past `wall`: find the first instant whose shown time reaches it.
    const auto [low, high] = std::minmax({offsets[0], offsets[1], offsets[2]});
    // Bounds of the search. If clocks go from +1 h to +2 h at 01:00 UTC, a wall time of 02:30 is
    // skipped: `from` is 00:30 UTC (shown as 01:30) and `to` is 01:30 UTC (shown as 03:30). The
    // search ends at 01:00 UTC, shown as 03:00.
    qint64 from = wall.addSecs(-high).toSecsSinceEpoch();
    qint64 to = wall.addSecs(-low).toSecsSinceEpoch();
    const qint64 target = wall.toSecsSinceEpoch();
    const auto shown = [&](qint64 at) { return at + zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(at, Qt::UTC)); };
    // `to` always satisfies the condition and everything before `from` fails it, so they meet at
    // the first second that reaches the target. Rounding down keeps `middle` below `to`, so each
    // pass shrinks the range.
    while (from < to) {
        const qint64 middle = from + (to - from) / 2;
        if (shown(middle) >= target)
            to = middle;
        else
            from = middle + 1;
    }
    return QDateTime::fromSecsSinceEpoch(from, Qt::UTC);
}

// These keys are the stored format, shared by encode and readEntry: renaming one loses that value
// in data already written.
const QString kIdentifier = QStringLiteral("identifier");
const QString kTitle = QStringLiteral("title");
const QString kBody = QStringLiteral("body");
const QString kSound = QStringLiteral("sound");
const QString kUserInfo = QStringLiteral("userInfo");
const QString kAt = QStringLiteral("at");
const QString kHour = QStringLiteral("hour");
const QString kMinute = QStringLiteral("minute");
const QString kWeekday = QStringLiteral("weekday");
const QString kAddedAt = QStringLiteral("addedAt");
const QString kLastDelivered = QStringLiteral("lastDelivered");
const QString kRequests = QStringLiteral("requests");

QString timeText(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

// An offset in the text is honoured and then converted: 10:00 with +02:00 becomes 08:00 UTC.
std::optional<QDateTime> readTime(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    QDateTime time = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    return time.toUTC();
}

// The range is checked before narrowing; otherwise 4294967303 would wrap to 7 and pass as a valid
// weekday.
std::optional<int> readInt(const QJsonValue &value)
{
    const std::optional<qint64> number = wholeNumber(value);
    if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*number);
}

std::optional<ScheduledNotification> readEntry(const QJsonObject &object)
{
    ScheduledNotification entry;
    LocalNotificationRequest &request = entry.request;
    if (!object.value(kIdentifier).isString() || object.value(kIdentifier).toString().isEmpty())
        return std::nullopt;
    request.identifier = object.value(kIdentifier).toString();
    // Text and sound are read leniently: a missing title is empty, a missing sound is on.
    // Identifier and times are strict, and a bad one rejects the entry.
    request.title = object.value(kTitle).toString();
    request.body = object.value(kBody).toString();
    request.defaultSound = object.value(kSound).toBool(true);
    const QJsonObject info = object.value(kUserInfo).toObject();
    for (auto it = info.begin(); it != info.end(); ++it) {
        if (it.value().isString())
            request.userInfo.insert(it.key(), it.value().toString());
    }
    // The presence of "at" settles the kind of trigger. If it cannot be read the entry is
    // rejected, even when hour and minute are there too.
    if (object.contains(kAt)) {
        const std::optional<QDateTime> at = readTime(object.value(kAt));
        if (!at)
            return std::nullopt;
        request.trigger = *at;
    } else {
        const std::optional<int> hour = readInt(object.value(kHour));
        const std::optional<int> minute = readInt(object.value(kMinute));
        if (!hour || !minute)
            return std::nullopt;
        RepeatingNotificationTime time{*hour, *minute, std::nullopt};
        // A missing weekday means every day, so an unreadable one must not pass for missing: a
        // weekly reminder would turn into a daily one.
        if (object.contains(kWeekday)) {
            time.weekday = readInt(object.value(kWeekday));
            if (!time.weekday)
                return std::nullopt;
        }
        if (!NotificationSchedulePolicy::isValid(time))
            return std::nullopt;
        request.trigger = time;
    }
    const std::optional<QDateTime> added = readTime(object.value(kAddedAt));
    if (!added)
        return std::nullopt;
    entry.addedAt = *added;
    // Rejected when unreadable for a similar reason: treated as absent, dueAt would count from
    // `addedAt` and bring back times already delivered.
    if (object.contains(kLastDelivered)) {
        entry.lastDelivered = readTime(object.value(kLastDelivered));
        if (!entry.lastDelivered)
            return std::nullopt;
    }
    return entry;
}

} // namespace

bool NotificationSchedulePolicy::isValid(const RepeatingNotificationTime &time)
{
    return time.hour >= 0 && time.hour <= 23 && time.minute >= 0 && time.minute <= 59
        && (!time.weekday || (*time.weekday >= 1 && *time.weekday <= 7));
}

std::optional<QDateTime> NotificationSchedulePolicy::nextFire(const RepeatingNotificationTime &time,
                                                              const QDateTime &after, const QTimeZone &zone)
{
    if (!isValid(time) || !after.isValid() || !zone.isValid())
        return std::nullopt;
    // A day before the local date covers zones ahead of UTC; eight after covers a whole week.
    const QDate first = after.toTimeZone(zone).date().addDays(-1);
    // Day 1 is the local date of `after`. A weekly time that has already passed today is turned
    // down at day 1 and found at day 8.
    for (int day = 0; day <= 9; ++day) {
        const QDate date = first.addDays(day);
        if (time.weekday && sundayFirstWeekday(date) != *time.weekday)
            continue;
        // Only the first pass of a folded time counts: a second pass later that day is not another.
        const QDateTime at = resolveWallTime(QDateTime(date, QTime(time.hour, time.minute), Qt::UTC), zone);
        // Strictly later, so a reminder delivered exactly at its fire time is not given that same
        // time again.
        if (at > after)
            return at;
    }
    return std::nullopt;
}

std::optional<QDateTime> NotificationSchedulePolicy::dueAt(const ScheduledNotification &entry, const QTimeZone &zone)
{
    // A one-time trigger keeps its moment even when that is past; `lastDelivered` plays no part in
    // it.
    if (const auto *once = std::get_if<QDateTime>(&entry.request.trigger))
        return once->isValid() ? std::optional<QDateTime>(once->toUTC()) : std::nullopt;
    const auto &repeating = std::get<RepeatingNotificationTime>(entry.request.trigger);
    // Counted from the last delivery, not from now, so a missed fire comes back as a past time: a
    // daily 09:00 last delivered on Monday at 09:00 gives Tuesday 09:00, even when asked on
    // Thursday.
    return nextFire(repeating, entry.lastDelivered.value_or(entry.addedAt), zone);
}

QByteArray NotificationScheduleCoding::encode(const QList<ScheduledNotification> &entries)
{
    QJsonArray requests;
    for (const ScheduledNotification &entry : entries) {
        const LocalNotificationRequest &request = entry.request;
        QJsonObject info;
        for (auto it = request.userInfo.begin(); it != request.userInfo.end(); ++it)
            info.insert(it.key(), it.value());
        QJsonObject object{
            {kIdentifier, request.identifier}, {kTitle, request.title}, {kBody, request.body},
            {kSound, request.defaultSound},    {kUserInfo, info},       {kAddedAt, timeText(entry.addedAt)}};
        if (const auto *once = std::get_if<QDateTime>(&request.trigger)) {
            object.insert(kAt, timeText(*once));
        } else {
            const auto &repeating = std::get<RepeatingNotificationTime>(request.trigger);
            object.insert(kHour, repeating.hour);
            object.insert(kMinute, repeating.minute);
            // Absent values are left out, not written as null, because readEntry rejects an entry
            // whose weekday or last delivery is present but unreadable.
            if (repeating.weekday)
                object.insert(kWeekday, *repeating.weekday);
        }
        if (entry.lastDelivered)
            object.insert(kLastDelivered, timeText(*entry.lastDelivered));
        requests.append(object);
    }
    return QJsonDocument(QJsonObject{{kRequests, requests}}).toJson(QJsonDocument::Compact);
}

namespace {

QList<ScheduledNotification> entriesOf(const QList<QJsonObject> &objects)
{
    QList<ScheduledNotification> entries;
    for (const QJsonObject &object : objects) {
        std::optional<ScheduledNotification> entry = readEntry(object);
        if (!entry)
            continue;
        // One request per identifier: a later duplicate replaces the earlier one, as add() does.
        entries.removeIf(
            [&](const ScheduledNotification &e) { return e.request.identifier == entry->request.identifier; });
        // Appending puts a replaced entry at the place of its last occurrence: a, b, a reads as b,
        // a.
        entries.append(std::move(*entry));
    }
    return entries;
}

} // namespace

// Nothing means the bytes are no schedule at all; an empty list means a schedule without a
// readable entry. Items that are no objects are skipped silently.
std::optional<QList<ScheduledNotification>> NotificationScheduleCoding::decode(const QByteArray &bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject() || !document.object().value(kRequests).isArray())
        return std::nullopt;
    QList<QJsonObject> objects;
    for (const QJsonValue &value : document.object().value(kRequests).toArray()) {
        if (value.isObject())
            objects.append(value.toObject());
    }
    return entriesOf(objects);
}

// True when decode would skip no item. An empty array counts as whole, and repeated identifiers do
// not make it false although decode merges them.
bool NotificationScheduleCoding::readsWhole(const QByteArray &bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject() || !document.object().value(kRequests).isArray())
        return false;
    const QJsonArray requests = document.object().value(kRequests).toArray();
    return std::all_of(requests.begin(), requests.end(),
                       [](const QJsonValue &value) { return value.isObject() && readEntry(value.toObject()); });
}

// Has no failure result, unlike decode: an empty list can mean that there were no requests or that
// none could be recovered.
QList<ScheduledNotification> NotificationScheduleCoding::readableEntries(const QByteArray &bytes)
{
    return entriesOf(JsonSalvage::arrayObjects(bytes, kRequests));
}

} // namespace quillstead
