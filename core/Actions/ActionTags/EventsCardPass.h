#pragma once

// Calendar events cards from a reply: the events_card marker builds its card from the turn's latest
// list_calendar_events result, the calendar_events tag carries its events inline as JSON. Pure; any
// thread.

#include "core/Actions/ActionTags/ToolTurnCapture.h"
#include "core/Chat/Payloads/CalendarEventsViewPayload.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <functional>
#include <optional>
#include <variant>

namespace quillstead::EventsCardPass {

// A payload, or the message a failed build shows between "_✗ " and "_".
using BuildResult = std::variant<CalendarEventsViewPayload, QString>;

struct Output
{
    QString body;
    QList<CalendarEventsViewPayload> cards; // document order
};

inline const QString toolName = QStringLiteral("list_calendar_events");
inline const QString missingToolResultLine = QStringLiteral("_✗ No calendar data — try asking again._");

bool containsMarker(const QString &body);
// Self-closing, or an opening followed by white space and its closing tag; group 1 is the
// attribute text. Case-sensitive.
const QRegularExpression &markerPattern();
// The card of a marker labelled `rangeLabel` from one tool call's result.
BuildResult build(const std::optional<QString> &rangeLabel, const ToolCallRecord &toolCall);
// The inline tag's events_json: a strict array of events (a value of the wrong type fails it all).
BuildResult parseEventsJson(const std::optional<QString> &rangeLabel, const QString &eventsJson);
// The label a marker's attribute text names, as written.
std::optional<QString> rangeLabel(QStringView attributes);

// "_✗ " + message + "_"
QString failureLine(const QString &message);

// A marker's card from the turn's latest list_calendar_events call; none when it made none.
std::optional<BuildResult> buildMarker(const QRegularExpressionMatch &marker,
                                       const QHash<QString, ToolCallRecord> &toolsByName);

// Every marker, last to first, replaced by what `take` returns for its build (none: the turn made
// no list_calendar_events call).
using TakeMarker = std::function<QString(const std::optional<BuildResult> &)>;
QString walkMarkers(const QString &body, const QHash<QString, ToolCallRecord> &toolsByName, const TakeMarker &take);

// Every marker replaced by nothing (its card collected) or by its failure line.
Output run(const QString &body, const QHash<QString, ToolCallRecord> &toolsByName);

} // namespace quillstead::EventsCardPass
