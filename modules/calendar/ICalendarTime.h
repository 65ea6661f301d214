#pragma once

// Times as libical takes them, shared by the writer and the reader.

#include "platform/Calendar/CalendarStore.h"

#include <QDateTime>

#include <libical/ical.h>

namespace quillstead {

// The instant's fields in UTC (zone set), or as they are with no zone (floating).
inline icaltimetype icalTime(const QDateTime &instant, bool utc)
{
    const QDateTime at = utc ? instant.toUTC() : instant;
    icaltimetype time = icaltime_null_time();
    time.year = at.date().year();
    time.month = at.date().month();
    time.day = at.date().day();
    time.hour = at.time().hour();
    time.minute = at.time().minute();
    time.second = at.time().second();
    return utc ? icaltime_set_timezone(&time, icaltimezone_get_utc_timezone()) : time;
}

// A due time as floating wall-clock fields.
inline icaltimetype icalDue(const DueComponents &due)
{
    icaltimetype time = icaltime_null_time();
    time.year = due.year;
    time.month = due.month;
    time.day = due.day;
    time.hour = due.hour;
    time.minute = due.minute;
    return time;
}

// A display alarm at the instant; the caller adds it to an item, which then owns it.
inline icalcomponent *icalAbsoluteAlarm(const QDateTime &at, const char *description)
{
    icalcomponent *alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
    icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
    icaltriggertype trigger{};
    trigger.time = icalTime(at, true);
    icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
    icalcomponent_add_property(alarm, icalproperty_new_description(description));
    return alarm;
}

} // namespace quillstead
