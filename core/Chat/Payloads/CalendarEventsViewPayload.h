#pragma once

// A read-only snapshot of the user's calendar for a range they asked about. Never changes once made.

#include "core/Services/Coding/ChatDateCoding.h"

#include <QList>
#include <QString>
#include <optional>

namespace quillstead {

struct CalendarEventsViewPayload
{
    struct CalendarEvent
    {
        // Not the proposal attendee: no display name, but the reply state the service reports.
        struct Attendee
        {
            QString email;
            std::optional<QString> responseStatus;

            static Attendee decode(const JsonReader &in);
            void encode(JsonWriter &out) const;
            bool operator==(const Attendee &) const = default;
        };

        // The calendar service's id; the event's identity in lists (duplicates are kept).
        QString id;
        std::optional<QString> calendarName;
        QString summary;
        // ISO 8601 date-time, or for an all-day event the date alone; kept as text.
        QString startIso;
        QString endIso;
        bool allDay = false;
        std::optional<QString> location;
        QList<Attendee> attendees;
        std::optional<QString> conferencingUrl;
        std::optional<QString> descriptionSnippet;
        std::optional<QString> htmlLink;

        static CalendarEvent decode(const JsonReader &in);
        void encode(JsonWriter &out) const;
        bool operator==(const CalendarEvent &) const = default;
    };

    std::optional<QString> rangeLabel;
    QList<CalendarEvent> events;

    static CalendarEventsViewPayload decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const CalendarEventsViewPayload &) const = default;
};

} // namespace quillstead
