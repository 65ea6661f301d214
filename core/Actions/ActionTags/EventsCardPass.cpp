/*
 * Builds calendar cards from two sources: a marker in the reply, answered from a recorded tool
 * call, and events written inline as JSON. For markers, run calls walkMarkers, which has
 * buildMarker look up the tool call and build turn its result into a card or a message, and then
 * puts the text returned by the callback in the marker's place. The two sources differ in
 * strictness: the tool result is read leniently, value by value, while in the inline JSON one
 * value of the wrong type fails the whole decode.
 */
#include "core/Actions/ActionTags/EventsCardPass.h"

#include "core/Actions/ActionTags/ActionTagGrammar.h"
#include "core/Actions/ActionTags/TagPatterns.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

namespace quillstead::EventsCardPass {

namespace {

QString freshId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// A value of another type, such as a number or null, counts as absent.
std::optional<QString> stringAt(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// True for an empty array, so an empty events list passes as a valid one.
bool allObjects(const QJsonArray &array)
{
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            return false;
    }
    return true;
}

// None unless summary, start and end are all strings; they may be empty, and the times are passed
// on without being parsed.
std::optional<CalendarEventsViewPayload::CalendarEvent> eventFrom(const QJsonObject &object)
{
    const std::optional<QString> summary = stringAt(object, "summary");
    const std::optional<QString> start = stringAt(object, "start");
    const std::optional<QString> end = stringAt(object, "end");
    if (!summary || !start || !end)
        return std::nullopt;
    CalendarEventsViewPayload::CalendarEvent event;
    event.id = stringAt(object, "id").value_or(freshId());
    event.calendarName = stringAt(object, "calendar_name");
    event.summary = *summary;
    event.startIso = *start;
    event.endIso = *end;
    const QJsonValue allDay = object.value(QLatin1String("all_day"));
    // Only a JSON true counts; the string "true" leaves the event a timed one.
    event.allDay = allDay.isBool() && allDay.toBool();
    event.location = stringAt(object, "location");
    const QJsonValue attendees = object.value(QLatin1String("attendees"));
    // One element that isn't an object drops the whole attendee list, while an object without an
    // email is skipped alone.
    if (attendees.isArray() && allObjects(attendees.toArray())) {
        for (const QJsonValue &element : attendees.toArray()) {
            const QJsonObject attendee = element.toObject();
            if (const std::optional<QString> email = stringAt(attendee, "email"))
                event.attendees.append({*email, stringAt(attendee, "response_status")});
        }
    }
    event.conferencingUrl = stringAt(object, "conferencing_url");
    event.descriptionSnippet = stringAt(object, "description_snippet");
    event.htmlLink = stringAt(object, "html_link");
    return event;
}

struct RawAttendee
{
    std::optional<QString> email;
    std::optional<QString> responseStatus;

    static RawAttendee decode(const JsonReader &in)
    {
        return {in.optional<QString>(u"email"), in.optional<QString>(u"response_status")};
    }
    void encode(JsonWriter &out) const
    {
        out.putIfPresent(u"email", email);
        out.putIfPresent(u"response_status", responseStatus);
    }
};

// The inline form of an event. Left-out keys decode to none, so a missing summary or time can be
// handled for that event alone in parseEventsJson.
struct RawEvent
{
    std::optional<QString> id;
    std::optional<QString> calendarId; // read so a wrong type fails, never used
    std::optional<QString> calendarName;
    std::optional<QString> summary;
    std::optional<QString> start;
    std::optional<QString> end;
    std::optional<bool> allDay;
    std::optional<QString> location;
    std::optional<QList<RawAttendee>> attendees;
    std::optional<QString> conferencingUrl;
    std::optional<QString> descriptionSnippet;
    std::optional<QString> htmlLink;

    static RawEvent decode(const JsonReader &in)
    {
        // The values fill the members by position, so this order must match the declarations. Many
        // neighbours share a type, and swapping two of them would still compile.
        return {in.optional<QString>(u"id"),
                in.optional<QString>(u"calendar_id"),
                in.optional<QString>(u"calendar_name"),
                in.optional<QString>(u"summary"),
                in.optional<QString>(u"start"),
                in.optional<QString>(u"end"),
                in.optional<bool>(u"all_day"),
                in.optional<QString>(u"location"),
                in.optional<QList<RawAttendee>>(u"attendees"),
                in.optional<QString>(u"conferencing_url"),
                in.optional<QString>(u"description_snippet"),
                in.optional<QString>(u"html_link")};
    }
    void encode(JsonWriter &out) const { out.putIfPresent(u"id", id); }
};

} // namespace

// A cheap test that may say yes too often: an opening that is never closed passes here but doesn't
// match the pattern. A no is certain, as the pattern begins with the same text.
bool containsMarker(const QString &body)
{
    return body.contains(QLatin1String("<events_card"));
}

const QRegularExpression &markerPattern()
{
    static const QRegularExpression pattern
        = TagPatterns::cached(QStringLiteral(R"(<events_card\b([^/>]*)(?:/>|>\s*</events_card>))"));
    return pattern;
}

std::optional<QString> rangeLabel(QStringView attributes)
{
    return ActionTagGrammar::parseAttribute(attributes, QStringLiteral("range"));
}

// An errored call, or a result that isn't a JSON object, gives a message. Otherwise readable
// events win, and the source field is looked at only when there are none to read.
BuildResult build(const std::optional<QString> &label, const ToolCallRecord &toolCall)
{
    if (toolCall.isError)
        return QStringLiteral("Calendar lookup failed — try again.");
    const std::optional<QJsonValue> decoded = toolCall.decodedResult();
    if (!decoded || !decoded->isObject())
        return QStringLiteral("Calendar response shape unexpected.");
    const QJsonObject result = decoded->toObject();
    const QJsonValue events = result.value(QLatin1String("events"));
    CalendarEventsViewPayload payload;
    payload.rangeLabel = label;
    // The list is taken whole or not at all: one element that isn't an object sends control on to
    // the source checks. An empty list returns here as a card without events. Objects that lack a
    // summary or a time are left out singly.
    if (events.isArray() && allObjects(events.toArray())) {
        for (const QJsonValue &element : events.toArray()) {
            if (std::optional<CalendarEventsViewPayload::CalendarEvent> event = eventFrom(element.toObject()))
                payload.events.append(std::move(*event));
        }
        return payload;
    }
    const std::optional<QString> source = stringAt(result, "source");
    std::optional<QString> account = stringAt(result, "account_email");
    if (!account)
        account = stringAt(result, "account");
    // With the account "work" the line reads "Google Calendar isn't connected for work. Connect it
    // in Settings."; without one the suffix is empty and the sentence still holds together.
    const QString suffix = account ? QStringLiteral(" for ") + *account : QString();
    if (source == QLatin1String("not_connected"))
        return QStringLiteral("Google Calendar isn't connected") + suffix + QStringLiteral(". Connect it in Settings.");
    if (source == QLatin1String("scope_not_granted"))
        return QStringLiteral("Calendar permission not granted") + suffix + QStringLiteral(". ")
            + (account ? QStringLiteral("Reconnect that account in Settings.")
                       : QStringLiteral("Reconnect Google in Settings."));
    // Neither readable events nor a source handled above: the result is a card without events, not
    // a failure.
    return payload;
}

// A wrong type anywhere gives the message for the whole list, but an event that merely lacks its
// summary, start or end is skipped and the rest are kept.
BuildResult parseEventsJson(const std::optional<QString> &label, const QString &eventsJson)
{
    QList<RawEvent> raw;
    try {
        raw = JsonDecoder::plain().decode<QList<RawEvent>>(eventsJson.toUtf8());
    } catch (const DecodingError &) {
        return QStringLiteral("Couldn't parse calendar events payload");
    }
    CalendarEventsViewPayload payload;
    payload.rangeLabel = label;
    for (const RawEvent &event : std::as_const(raw)) {
        if (!event.summary || !event.start || !event.end)
            continue;
        CalendarEventsViewPayload::CalendarEvent out;
        out.id = event.id.value_or(freshId());
        out.calendarName = event.calendarName;
        out.summary = *event.summary;
        out.startIso = *event.start;
        out.endIso = *event.end;
        out.allDay = event.allDay.value_or(false);
        out.location = event.location;
        // Unlike the tool result, a malformed attendee can't get this far, as it has already
        // failed the decode; only a missing email is left to check.
        for (const RawAttendee &attendee : event.attendees.value_or(QList<RawAttendee>())) {
            if (attendee.email)
                out.attendees.append({*attendee.email, attendee.responseStatus});
        }
        out.conferencingUrl = event.conferencingUrl;
        out.descriptionSnippet = event.descriptionSnippet;
        out.htmlLink = event.htmlLink;
        payload.events.append(std::move(out));
    }
    return payload;
}

QString walkMarkers(const QString &body, const QHash<QString, ToolCallRecord> &toolsByName, const TakeMarker &take)
{
    if (!containsMarker(body))
        return body;
    QString text = body;
    // Matched against the untouched body while the replacements go into a copy. Working from the
    // last match back keeps the remaining offsets right whatever the length of the replacement. So
    // the callback sees the markers in reverse order.
    const QList<QRegularExpressionMatch> matches = TagPatterns::allMatches(markerPattern(), body);
    for (auto match = matches.crbegin(); match != matches.crend(); ++match)
        text.replace(match->capturedStart(), match->capturedLength(), take(buildMarker(*match, toolsByName)));
    return text;
}

std::optional<BuildResult> buildMarker(const QRegularExpressionMatch &marker,
                                       const QHash<QString, ToolCallRecord> &toolsByName)
{
    // None means the turn has no such call, which the caller must tell apart from a call that
    // failed: that one comes back as a message inside the result. All markers in a body share this
    // one call and differ only in their label.
    const auto tool = toolsByName.constFind(toolName);
    if (tool == toolsByName.cend())
        return std::nullopt;
    return build(rangeLabel(marker.capturedView(1)), *tool);
}

QString failureLine(const QString &message)
{
    return QStringLiteral("_✗ ") + message + u'_';
}

Output run(const QString &body, const QHash<QString, ToolCallRecord> &toolsByName)
{
    Output output;
    output.body = walkMarkers(body, toolsByName, [&](const std::optional<BuildResult> &built) {
        if (!built)
            return missingToolResultLine;
        if (const auto *card = std::get_if<CalendarEventsViewPayload>(&*built)) {
            // Markers arrive last first, so prepending restores document order. The empty string
            // removes the marker from the body, as its card is delivered in the list.
            output.cards.prepend(*card);
            return QString();
        }
        // The variant holds either a card or a message, so the string is certain to be there once
        // the card test has failed.
        return failureLine(std::get<QString>(*built));
    });
    return output;
}

} // namespace quillstead::EventsCardPass
