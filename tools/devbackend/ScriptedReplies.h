#pragma once

// Gateway answers that carry action tags, for tests of interception end to end. Each is a stream of
// deltas and tool events ending with usage and "[DONE]" (unless it is cut); script them with
// scriptGatewayAnswers.

#include "tools/devbackend/ChatRoutes.h"

#include <optional>

namespace quillstead::devbackend::ScriptedReplies {

// One tag of each family: proposals, a delegation, a task, skill markers, a Drive chip, a calendar
// events marker, an immediate tag, a project hand-off.
GatewayAnswer oneTagOfEachFamily();

// How a list_calendar_events result may arrive.
enum class CalendarResult { bareObject, textBlock, isError, notConnected, scopeNotGranted };
// A list_calendar_events call and its result, then an events_card marker.
GatewayAnswer calendarToolPair(CalendarResult result);

// A tool result naming generated files, one of them hostile ("../x").
GatewayAnswer generatedFileIds();

// Two agent runs that repeat the same gmail block, the last run superseding the first.
GatewayAnswer repeatedBlocks();

// A reply whose connection drops inside an unfinished slack tag.
GatewayAnswer cutInsideTag();

// The end-to-end reply: a calendar tag, a delegation, an events_card marker with a captured
// list_calendar_events result, used_skill, a drive_file chip, remember, a message block and a trailing
// unclosed slack opening.
GatewayAnswer mixedTurn();

// The phrase a last user message starts with to ask for a proposal card: "dev card: mail", "dev card:
// calendar" or "dev card: slack" (anything may follow) gets a short reply carrying that card's tag.
inline constexpr char kCardPhrase[] = "dev card: ";
// A spoken ask that gets the calendar card, as "dev card: calendar" does: a recogniser writes no colon.
inline constexpr char kSpokenCalendarAsk[] = "schedule a meeting";
// That reply, or nothing when the message asks for no card this knows.
std::optional<GatewayAnswer> askedForCard(const QString &lastUserMessage);

} // namespace quillstead::devbackend::ScriptedReplies
