#pragma once

// The words of the calendar, reminder, scheduled-job, task and delegation cards, as pure functions
// of their payloads (none when the payload is missing or does not decode). Texts are composed in
// lower case where the card's eyebrow shows them in capitals.

#include "core/Chat/Model/ChatWireEnums.h"
#include "core/Chat/Payloads/CronProposalPayload.h"
#include "core/Chat/Payloads/ReminderProposalPayload.h"
#include "core/Chat/Payloads/TaskPayloads.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace quillstead {

namespace CalendarCardRules {

// "review before creating", "creating…", "created", "failed", "discarded"; "review" without a payload.
QString statusWord(std::optional<ProposalStatus> status);

} // namespace CalendarCardRules

namespace ReminderCardRules {

// "calendar", "imessage", "reminders" for "apple_reminders"; anything else (and no payload) "push".
QString channelLabel(const std::optional<ReminderProposalPayload> &payload);
QString statusWord(std::optional<ProposalStatus> status);
// Empty without a payload, "No due date" for an empty time, else the time as medium date and short
// time, or as written when it does not parse.
QString whenLabel(const std::optional<ReminderProposalPayload> &payload, const QLocale &locale, const QTimeZone &zone);

} // namespace ReminderCardRules

namespace CronCardRules {

// "every weekday at 9:00 AM" for "0 9 * * 1-5", "every Monday and Thursday at …" for "… 1,4", "every
// 3 hours" for "0 */3 * * *": five fields split at spaces, day of month and month "*", minute and
// hour whole numbers within 0-59 and 0-23 (one sign allowed), the time in the locale's short
// pattern. None for anything else: a phrase that half-reads the expression would be wrong.
std::optional<QString> friendlyCron(const QString &expression, const QLocale &locale = QLocale());
// The place a time zone id is named after, as a person says it: "Los Angeles" for
// "America/Los_Angeles".
QString zonePlace(const QString &timezone);
// " (Los Angeles time)" after a time in `timezone`, " (UTC)"; empty when it is `here`, the computer's.
QString zoneNote(const QString &timezone, const QTimeZone &here);
// The schedule as a sentence, for a row that shows it alone: "Every day at 8:00 AM (Los Angeles
// time)". The zone is named only when it is not `here`, the computer's. None where friendlyCron
// has none.
std::optional<QString> scheduleSentence(const QString &expression, const QString &timezone, const QLocale &locale,
                                        const QTimeZone &here);
// What a row says of a schedule it cannot put in words.
inline constexpr char16_t customSchedule[] = u"On a custom schedule";
// The phrase with its zone note, else the schedule as written; empty without a payload.
QString scheduleLabel(const std::optional<CronProposalPayload> &payload, const QLocale &locale = QLocale(),
                      const QTimeZone &here = QTimeZone::systemTimeZone());
QString headline(const std::optional<CronProposalPayload> &payload);
// A proposal with a target job changes that job; one without makes a new job.
bool isChange(const CronProposalPayload &payload);
QString acceptLabel(bool change);
QString declineLabel(bool change);
QString executingText(bool change);
QString appliedText(bool change);
// Where a declined proposal's buttons were, agreeing with its headline: it was replaced, left
// unchanged or left as a one-off, never "discarded".
QString rejectedText(const CronProposalPayload &payload);
inline constexpr char16_t reassurance[] = u"You stay in control \u2014 pause or change it anytime, just by telling me.";

} // namespace CronCardRules

namespace PersonalTaskRules {

// Not done and due before `now`.
bool isOverdue(const TaskMeta &task, const QDateTime &now);
// "· due in 2 days"; none without a due date.
std::optional<QString> dueText(const TaskMeta &task, const QDateTime &now, const QLocale &locale,
                               const QTimeZone &zone);

} // namespace PersonalTaskRules

namespace DelegationLinkRules {

// What the card knows of the linked thread: nothing when it is not among the threads.
struct LinkedThread
{
    std::optional<ThreadStatus> status;
    // The kind of its latest message; none without messages (a text message is `text`).
    std::optional<MessageKind> lastMessageKind;
    bool operator==(const LinkedThread &) const = default;
};

// "ready for review", "sent · awaiting reply", "new reply", "closed" or "sent"; "thread not found" for
// a thread this computer does not know, which nothing can open.
QString statusText(const std::optional<LinkedThread> &thread);
// "awaiting reply", "new reply", "closed"; none otherwise.
std::optional<QString> badgeText(const std::optional<LinkedThread> &thread);

} // namespace DelegationLinkRules

} // namespace quillstead
