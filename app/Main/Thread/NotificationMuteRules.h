#pragma once

// The texts and dates of a thread's notification mute.

#include "core/Chat/Model/ChatSession.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace quillstead::NotificationMuteRules {

// A stored end that has passed counts as not muted.
bool isMuted(const ChatSession &thread, const QDateTime &now);
// "3:15p", "9:00a": hour and minute in `zone`, no date.
QString timeText(const QDateTime &at, const QTimeZone &zone = QTimeZone::systemTimeZone());
// The header's status: nothing when not muted; "muted" for an end more than a year ahead;
// otherwise "muted until " and the time.
std::optional<QString> statusText(const ChatSession &thread, const QDateTime &now,
                                  const QTimeZone &zone = QTimeZone::systemTimeZone());
// 09:00 in `zone` on the calendar day after `now`.
QDateTime tomorrowMorning(const QDateTime &now, const QTimeZone &zone = QTimeZone::systemTimeZone());
// The end stored by "Mute forever".
QDateTime forever();

} // namespace quillstead::NotificationMuteRules
