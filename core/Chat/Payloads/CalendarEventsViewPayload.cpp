/*
 * Converts a calendar snapshot to and from JSON in three levels: the view, its events and their
 * attendees. Times stay text and events keep their list order; nothing is sorted, merged or
 * checked on the way.
 */
#include "core/Chat/Payloads/CalendarEventsViewPayload.h"

namespace quillstead {

using CalendarEvent = CalendarEventsViewPayload::CalendarEvent;

CalendarEvent::Attendee CalendarEvent::Attendee::decode(const JsonReader &in)
{
    // The braces fill the members by position, so this order must follow the declaration: email,
    // then responseStatus.
    return {in.required<QString>(u"email"), in.optional<QString>(u"responseStatus")};
}

void CalendarEvent::Attendee::encode(JsonWriter &out) const
{
    out.put(u"email", email);
    out.putIfPresent(u"responseStatus", responseStatus);
}

CalendarEvent CalendarEvent::decode(const JsonReader &in)
{
    CalendarEvent v;
    v.id = in.required<QString>(u"id");
    v.calendarName = in.optional<QString>(u"calendarName");
    v.summary = in.required<QString>(u"summary");
    v.startIso = in.required<QString>(u"startIso");
    v.endIso = in.required<QString>(u"endIso");
    // Taken from its own key, not worked out from the form of startIso, so the two can disagree
    // and readers should go by this flag.
    v.allDay = in.required<bool>(u"allDay");
    v.location = in.optional<QString>(u"location");
    // Required even for an event without guests; encode therefore writes the key unconditionally,
    // empty list included.
    v.attendees = in.required<QList<Attendee>>(u"attendees");
    v.conferencingUrl = in.optional<QString>(u"conferencingUrl");
    v.descriptionSnippet = in.optional<QString>(u"descriptionSnippet");
    v.htmlLink = in.optional<QString>(u"htmlLink");
    return v;
}

void CalendarEvent::encode(JsonWriter &out) const
{
    out.put(u"id", id);
    out.putIfPresent(u"calendarName", calendarName);
    out.put(u"summary", summary);
    out.put(u"startIso", startIso);
    out.put(u"endIso", endIso);
    out.put(u"allDay", allDay);
    out.putIfPresent(u"location", location);
    out.put(u"attendees", attendees);
    out.putIfPresent(u"conferencingUrl", conferencingUrl);
    out.putIfPresent(u"descriptionSnippet", descriptionSnippet);
    out.putIfPresent(u"htmlLink", htmlLink);
}

CalendarEventsViewPayload CalendarEventsViewPayload::decode(const JsonReader &in)
{
    CalendarEventsViewPayload v;
    // Absent means the view has no label; an empty string is a different value and compares
    // unequal to it.
    v.rangeLabel = in.optional<QString>(u"rangeLabel");
    v.events = in.required<QList<CalendarEvent>>(u"events");
    return v;
}

void CalendarEventsViewPayload::encode(JsonWriter &out) const
{
    out.putIfPresent(u"rangeLabel", rangeLabel);
    out.put(u"events", events);
}

} // namespace quillstead
