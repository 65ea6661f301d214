#include "modules/calendar/LibicalReader.h"

#include "modules/calendar/ICalendarTime.h"
#include "modules/calendar/LibicalWriter.h"
#include "platform/Calendar/CalendarModule.h"

#include "core/Services/Coding/Utf8.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QDate>
#include <QTimeZone>

#include <libical/ical.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace quillstead::LibicalReader {

constexpr auto maxComponents = CalendarModule::maxComponents;
constexpr auto maxFileBytes = CalendarModule::maxFileBytes;
constexpr auto maxOccurrences = CalendarModule::maxOccurrences;
constexpr auto maxRecurrenceSteps = CalendarModule::maxRecurrenceSteps;

namespace {

struct ComponentFree
{
    void operator()(icalcomponent *component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

struct IteratorFree
{
    void operator()(icalrecur_iterator *iterator) const { icalrecur_iterator_free(iterator); }
};

// Lines that begin with `prefix` (in any case), counted up to one past `stopAfter`: counted on the raw
// lines, so a file that is too big to parse is never handed to libical.
int linesBeginning(const QByteArray &bytes, const char *prefix, int stopAfter)
{
    const qsizetype length = qstrlen(prefix);
    int count = 0;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', at);
        const qsizetype lineEnd = end < 0 ? bytes.size() : end;
        if (lineEnd - at >= length && qstrnicmp(bytes.constData() + at, prefix, length) == 0 && ++count > stopAfter)
            return count;
        at = lineEnd + 1;
    }
    return count;
}

// A file libical gave nothing of: cut short when a calendar begins and never ends.
UnreadableFile::Reason unparsed(const QByteArray &bytes)
{
    const int begun = linesBeginning(bytes, "BEGIN:VCALENDAR", maxComponents);
    return begun > 0 && linesBeginning(bytes, "END:VCALENDAR", maxComponents) < begun
        ? UnreadableFile::Reason::truncated
        : UnreadableFile::Reason::notThisFormat;
}

struct Parsed
{
    Component root;
    // Why the file is not read whole; with a root, what libical read of it is there.
    std::optional<UnreadableFile::Reason> damage;
};

Parsed parse(const QByteArray &bytes, const QString &fileName)
{
    Parsed out;
    if (bytes.size() > maxFileBytes)
        out.damage = UnreadableFile::Reason::tooLarge;
    else if (linesBeginning(bytes, "BEGIN:", maxComponents) > maxComponents)
        out.damage = UnreadableFile::Reason::tooManyItems;
    if (!out.damage) {
        // libical reads up to a NUL byte and takes any bytes as they are.
        if (bytes.contains('\0'))
            out.damage = UnreadableFile::Reason::notText;
        else if (!decodeUtf8Strict(bytes))
            out.damage = UnreadableFile::Reason::notUtf8;
        out.root.reset(icalparser_parse_string(bytes.constData()));
        if (out.root && icalcomponent_isa(out.root.get()) != ICAL_VCALENDAR_COMPONENT)
            out.root.reset();
        if (!out.root && !out.damage)
            out.damage = unparsed(bytes);
    }
    if (out.damage)
        qCWarning(Log::app, "LibicalReader: %s %s", qPrintable(fileName), logText(*out.damage));
    return out;
}

QList<UnreadableFile> unreadable(const Parsed &parsed, const QString &fileName)
{
    return parsed.damage ? QList<UnreadableFile>{{fileName, *parsed.damage}} : QList<UnreadableFile>();
}

// Only a file read whole is written again: what libical could not read of a damaged one would be lost.
Component rewritable(const QByteArray &bytes, const QString &fileName)
{
    Parsed parsed = parse(bytes, fileName);
    return parsed.damage ? nullptr : std::move(parsed.root);
}

std::optional<QString> text(const char *value)
{
    if (!value || !*value)
        return std::nullopt;
    return QString::fromUtf8(value);
}

QString fallbackIdentifier(const QString &fileName)
{
    return fileName.endsWith(QLatin1String(".ics"), Qt::CaseInsensitive) ? fileName.chopped(4) : fileName;
}

QString identifierOf(icalcomponent *item, const QString &fileName)
{
    const char *uid = icalcomponent_get_uid(item);
    return uid && *uid ? QString::fromUtf8(uid) : fallbackIdentifier(fileName);
}

// Floating times and dates are this computer's wall clock; a TZID libical cannot resolve floats too.
QDateTime instant(const icaltimetype &time)
{
    if (icaltime_is_null_time(time) || !icaltime_is_valid_time(time))
        return {};
    const QDate date(time.year, time.month, time.day);
    if (time.is_date)
        return QDateTime(date, QTime(0, 0), Qt::LocalTime);
    if (icaltime_is_utc(time))
        return QDateTime(date, QTime(time.hour, time.minute, time.second), Qt::UTC);
    if (time.zone)
        return QDateTime::fromSecsSinceEpoch(qint64(icaltime_as_timet_with_zone(time, time.zone)), Qt::UTC);
    return QDateTime(date, QTime(time.hour, time.minute, time.second), Qt::LocalTime);
}

// The instant as a time of the same kind as `like`, for starting the recurrence walk there.
icaltimetype sameKind(const QDateTime &at, const icaltimetype &like)
{
    if (like.is_date) {
        const QDate day = at.toLocalTime().date();
        icaltimetype out = icaltime_null_date();
        out.year = day.year();
        out.month = day.month();
        out.day = day.day();
        return out;
    }
    if (icaltime_is_utc(like) || like.zone) {
        const icaltimezone *zone = like.zone ? like.zone : icaltimezone_get_utc_timezone();
        return icaltime_from_timet_with_zone(time_t(at.toSecsSinceEpoch()), 0, zone);
    }
    return icalTime(at.toLocalTime(), false);
}

struct EventShape
{
    QString identifier;
    std::optional<QString> title, location, notes;
    icaltimetype start;
    bool allDay = false;
    qint64 lengthSeconds = 0; // timed
    qint64 lengthDays = 1;    // all-day
};

EventOccurrence occurrenceAt(const EventShape &shape, const icaltimetype &start, const CalendarCollection &calendar)
{
    EventOccurrence out;
    out.identifier = shape.identifier;
    out.title = shape.title;
    out.location = shape.location;
    out.notes = shape.notes;
    out.collection = calendar;
    out.allDay = shape.allDay;
    out.start = instant(start);
    if (shape.allDay) {
        out.firstDay = QDate(start.year, start.month, start.day);
        const qint64 days = qMax<qint64>(1, shape.lengthDays);
        out.lastDay = out.firstDay.addDays(days - 1);
        out.end = QDateTime(out.firstDay.addDays(days), QTime(0, 0), Qt::LocalTime);
    } else {
        out.end = out.start.addSecs(qMax<qint64>(0, shape.lengthSeconds));
    }
    return out;
}

std::optional<EventShape> shapeOf(icalcomponent *event, const QString &fileName)
{
    const icaltimetype start = icalcomponent_get_dtstart(event);
    if (icaltime_is_null_time(start) || !icaltime_is_valid_time(start) || !instant(start).isValid())
        return std::nullopt;
    EventShape shape;
    shape.identifier = identifierOf(event, fileName);
    shape.title = text(icalcomponent_get_summary(event));
    shape.location = text(icalcomponent_get_location(event));
    shape.notes = text(icalcomponent_get_description(event));
    shape.start = start;
    shape.allDay = start.is_date;
    icaltimetype end = icaltime_null_time();
    if (icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY))
        end = icalcomponent_get_dtend(event);
    else if (icalproperty *duration = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY))
        end = icaltime_add(start, icalproperty_get_duration(duration));
    const QDateTime from = instant(start);
    const QDateTime to = instant(end);
    if (shape.allDay)
        shape.lengthDays = to.isValid() ? from.date().daysTo(to.date()) : 1;
    else
        shape.lengthSeconds = to.isValid() ? from.secsTo(to) : 0;
    return shape;
}

bool listed(const std::vector<icaltimetype> &times, const icaltimetype &time)
{
    for (const icaltimetype &other : times) {
        if (icaltime_compare(other, time) == 0)
            return true;
    }
    return false;
}

// Overlaps the window; an item without length counts when it starts in it.
bool inWindow(const EventOccurrence &occurrence, const QDateTime &from, const QDateTime &to)
{
    return occurrence.start < to
        && (occurrence.end > from || (occurrence.end == occurrence.start && occurrence.start >= from));
}

void expandRule(icalcomponent *event, const EventShape &shape, const std::vector<icaltimetype> &skipped,
                const CalendarCollection &calendar, const QDateTime &from, const QDateTime &to,
                QList<EventOccurrence> &out)
{
    const auto keep = [&](const icaltimetype &start) {
        if (listed(skipped, start))
            return;
        EventOccurrence occurrence = occurrenceAt(shape, start, calendar);
        if (inWindow(occurrence, from, to))
            out.append(std::move(occurrence));
    };
    icalproperty *rule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
    if (!rule) {
        keep(shape.start);
        return;
    }
    const icalrecurrencetype recurrence = icalproperty_get_rrule(rule);
    std::unique_ptr<icalrecur_iterator, IteratorFree> iterator(icalrecur_iterator_new(recurrence, shape.start));
    if (!iterator) {
        keep(shape.start);
        return;
    }
    // Without a count the walk may begin at the window (less the item's length); with one it must
    // count from the first occurrence.
    if (recurrence.count == 0) {
        const QDateTime walkFrom = from.addSecs(-qMax<qint64>(shape.lengthSeconds, shape.lengthDays * 86'400));
        if (walkFrom > instant(shape.start))
            icalrecur_iterator_set_start(iterator.get(), sameKind(walkFrom, shape.start));
    }
    const qsizetype before = out.size();
    for (int step = 0;; ++step) {
        if (step >= maxRecurrenceSteps) {
            qCWarning(Log::app, "LibicalReader: %s stopped after %d recurrence steps", qPrintable(shape.identifier),
                      maxRecurrenceSteps);
            return;
        }
        const icaltimetype next = icalrecur_iterator_next(iterator.get());
        if (icaltime_is_null_time(next))
            return;
        if (instant(next) >= to)
            return;
        keep(next);
        if (out.size() - before >= maxOccurrences) {
            qCWarning(Log::app, "LibicalReader: %s stopped at %d occurrences", qPrintable(shape.identifier),
                      maxOccurrences);
            return;
        }
    }
}

// The zone a property's TZID names: the file's own VTIMEZONE first, then libical's built-in one, as
// libical itself resolves DTSTART; none when it names none or an unknown one.
icaltimezone *namedZone(icalproperty *property)
{
    icalparameter *parameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    const char *tzid = parameter ? icalparameter_get_tzid(parameter) : nullptr;
    if (!tzid || !*tzid)
        return nullptr;
    for (icalcomponent *holder = icalproperty_get_parent(property); holder; holder = icalcomponent_get_parent(holder)) {
        if (icaltimezone *zone = icalcomponent_get_timezone(holder, tzid))
            return zone;
    }
    if (icaltimezone *zone = icaltimezone_get_builtin_timezone_from_tzid(tzid))
        return zone;
    return icaltimezone_get_builtin_timezone(tzid);
}

// A wall-clock time of the zone; UTC times, dates and floating times without a zone stay as they are.
icaltimetype inZone(icaltimetype time, icaltimezone *zone)
{
    if (!zone || time.is_date || icaltime_is_utc(time) || icaltime_is_null_time(time))
        return time;
    return icaltime_set_timezone(&time, zone);
}

// One RDATE value: a date, a date-time, or a PERIOD, which brings its own end (or length).
struct ExtraDate
{
    icaltimetype start = icaltime_null_time();
    icaltimetype end = icaltime_null_time();
};

ExtraDate extraDate(icalproperty *rdate)
{
    // libical hands the value over without the zone its TZID names.
    icaltimezone *zone = namedZone(rdate);
    const icaldatetimeperiodtype value = icalproperty_get_rdate(rdate);
    if (!icaltime_is_null_time(value.time))
        return {inZone(value.time, zone), icaltime_null_time()};
    ExtraDate out{inZone(value.period.start, zone), inZone(value.period.end, zone)};
    if (icaltime_is_null_time(out.end) && !icaldurationtype_is_null_duration(value.period.duration))
        out.end = icaltime_add(out.start, value.period.duration);
    return out;
}

// The rule's occurrences (or the lone start), then the extra dates (RDATE) beside them: a date the
// rule already gives, or one excepted, is not kept twice or at all.
void expand(icalcomponent *event, const EventShape &shape, const std::vector<icaltimetype> &skipped,
            const CalendarCollection &calendar, const QDateTime &from, const QDateTime &to, QList<EventOccurrence> &out)
{
    const qsizetype before = out.size();
    expandRule(event, shape, skipped, calendar, from, to, out);
    for (icalproperty *rdate = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY); rdate;
         rdate = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
        const ExtraDate extra = extraDate(rdate);
        if (icaltime_is_null_time(extra.start) || !icaltime_is_valid_time(extra.start) || listed(skipped, extra.start))
            continue;
        EventOccurrence occurrence = occurrenceAt(shape, extra.start, calendar);
        if (!shape.allDay && !icaltime_is_null_time(extra.end)) {
            const QDateTime end = instant(extra.end);
            if (end.isValid() && end >= occurrence.start)
                occurrence.end = end;
        }
        if (!occurrence.start.isValid() || !inWindow(occurrence, from, to))
            continue;
        const bool known = std::any_of(out.cbegin() + before, out.cend(),
                                       [&](const EventOccurrence &kept) { return kept.start == occurrence.start; });
        if (!known)
            out.append(std::move(occurrence));
    }
}

icalcomponent *findReminder(icalcomponent *root, const QString &fileName, const QString &identifier)
{
    for (icalcomponent *item = icalcomponent_get_first_component(root, ICAL_VTODO_COMPONENT); item;
         item = icalcomponent_get_next_component(root, ICAL_VTODO_COMPONENT)) {
        if (identifierOf(item, fileName) == identifier)
            return item;
    }
    return nullptr;
}

icaltimetype utcTime(const QDateTime &at)
{
    return icalTime(at, true);
}

void removeAll(icalcomponent *item, icalproperty_kind kind)
{
    while (icalproperty *property = icalcomponent_get_first_property(item, kind)) {
        icalcomponent_remove_property(item, property);
        icalproperty_free(property);
    }
}

} // namespace

ReadResult<EventOccurrence> occurrences(const QByteArray &bytes, const QString &fileName,
                                        const CalendarCollection &calendar, const QDateTime &from, const QDateTime &to)
{
    const Parsed parsed = parse(bytes, fileName);
    ReadResult<EventOccurrence> result{{}, unreadable(parsed, fileName)};
    const Component &root = parsed.root;
    if (!root)
        return result;
    QList<EventOccurrence> &out = result.items;
    // Changed occurrences (RECURRENCE-ID) stand in for the ones they replace.
    std::vector<std::pair<QString, icaltimetype>> replaced;
    for (icalcomponent *event = icalcomponent_get_first_component(root.get(), ICAL_VEVENT_COMPONENT); event;
         event = icalcomponent_get_next_component(root.get(), ICAL_VEVENT_COMPONENT)) {
        if (icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY))
            replaced.emplace_back(identifierOf(event, fileName), icalcomponent_get_recurrenceid(event));
    }
    for (icalcomponent *event = icalcomponent_get_first_component(root.get(), ICAL_VEVENT_COMPONENT); event;
         event = icalcomponent_get_next_component(root.get(), ICAL_VEVENT_COMPONENT)) {
        const std::optional<EventShape> shape = shapeOf(event, fileName);
        if (!shape)
            continue;
        if (icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY)) {
            expand(event, *shape, {}, calendar, from, to, out);
            continue;
        }
        std::vector<icaltimetype> skipped;
        for (icalproperty *exdate = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY); exdate;
             exdate = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY))
            skipped.push_back(icalproperty_get_exdate(exdate));
        for (const auto &[identifier, at] : replaced) {
            if (identifier == shape->identifier)
                skipped.push_back(at);
        }
        expand(event, *shape, skipped, calendar, from, to, out);
    }
    return result;
}

ReadResult<StoredReminder> reminders(const QByteArray &bytes, const QString &fileName, const CalendarCollection &list)
{
    const Parsed parsed = parse(bytes, fileName);
    ReadResult<StoredReminder> out{{}, unreadable(parsed, fileName)};
    const Component &root = parsed.root;
    if (!root)
        return out;
    for (icalcomponent *item = icalcomponent_get_first_component(root.get(), ICAL_VTODO_COMPONENT); item;
         item = icalcomponent_get_next_component(root.get(), ICAL_VTODO_COMPONENT)) {
        StoredReminder reminder;
        reminder.identifier = identifierOf(item, fileName);
        reminder.title = text(icalcomponent_get_summary(item));
        reminder.notes = text(icalcomponent_get_description(item));
        reminder.list = list;
        if (icalcomponent_get_first_property(item, ICAL_DUE_PROPERTY)) {
            const QDateTime due = instant(icalcomponent_get_due(item));
            if (due.isValid())
                reminder.due = due;
        }
        reminder.completed = icalcomponent_get_status(item) == ICAL_STATUS_COMPLETED
            || icalcomponent_get_first_property(item, ICAL_COMPLETED_PROPERTY) != nullptr;
        if (icalproperty *priority = icalcomponent_get_first_property(item, ICAL_PRIORITY_PROPERTY))
            reminder.priority = qBound(0, icalproperty_get_priority(priority), 9);
        out.items.append(std::move(reminder));
    }
    return out;
}

QStringList identifiers(const QByteArray &bytes, const QString &fileName, CalendarEntity entity)
{
    QStringList out;
    const Component root = parse(bytes, fileName).root;
    if (!root)
        return out;
    const icalcomponent_kind kind = entity == CalendarEntity::event ? ICAL_VEVENT_COMPONENT : ICAL_VTODO_COMPONENT;
    for (icalcomponent *item = icalcomponent_get_first_component(root.get(), kind); item;
         item = icalcomponent_get_next_component(root.get(), kind))
        out.append(identifierOf(item, fileName));
    return out;
}

std::optional<QByteArray> withReminderChanged(const QByteArray &bytes, const QString &fileName,
                                              const QString &identifier, const ReminderChange &change,
                                              const QDateTime &stamp)
{
    const Component root = rewritable(bytes, fileName);
    icalcomponent *item = root ? findReminder(root.get(), fileName, identifier) : nullptr;
    if (!item)
        return std::nullopt;
    if (change.completed) {
        removeAll(item, ICAL_COMPLETED_PROPERTY);
        if (*change.completed) {
            icalcomponent_set_status(item, ICAL_STATUS_COMPLETED);
            icalcomponent_add_property(item, icalproperty_new_completed(utcTime(stamp)));
        } else {
            icalcomponent_set_status(item, ICAL_STATUS_NEEDSACTION);
        }
    }
    if (change.title)
        icalcomponent_set_summary(item, LibicalWriter::textValue(*change.title).constData());
    if (change.due) {
        removeAll(item, ICAL_DUE_PROPERTY);
        icalcomponent_add_property(item, icalproperty_new_due(icalDue(*change.due)));
        std::vector<icalcomponent *> absolute;
        for (icalcomponent *alarm = icalcomponent_get_first_component(item, ICAL_VALARM_COMPONENT); alarm;
             alarm = icalcomponent_get_next_component(item, ICAL_VALARM_COMPONENT)) {
            icalproperty *trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
            if (trigger && !icaltime_is_null_time(icalproperty_get_trigger(trigger).time))
                absolute.push_back(alarm);
        }
        for (icalcomponent *alarm : absolute) {
            icalcomponent_remove_component(item, alarm);
            icalcomponent_free(alarm);
        }
        if (change.alarm) {
            const char *summary = icalcomponent_get_summary(item);
            icalcomponent *alarm = icalAbsoluteAlarm(*change.alarm, summary ? summary : "Reminder");
            icalcomponent_add_component(item, alarm); // the item owns it now
        }
    }
    return LibicalWriter::serialize(root.get());
}

std::optional<QByteArray> withoutReminder(const QByteArray &bytes, const QString &fileName, const QString &identifier)
{
    const Component root = rewritable(bytes, fileName);
    icalcomponent *item = root ? findReminder(root.get(), fileName, identifier) : nullptr;
    if (!item)
        return std::nullopt;
    icalcomponent_remove_component(root.get(), item);
    icalcomponent_free(item);
    int left = 0;
    for (icalcomponent *other = icalcomponent_get_first_component(root.get(), ICAL_ANY_COMPONENT); other;
         other = icalcomponent_get_next_component(root.get(), ICAL_ANY_COMPONENT)) {
        if (icalcomponent_isa(other) != ICAL_VTIMEZONE_COMPONENT)
            ++left;
    }
    return left == 0 ? QByteArray() : LibicalWriter::serialize(root.get());
}

} // namespace quillstead::LibicalReader
