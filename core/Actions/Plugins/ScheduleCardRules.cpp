#include "core/Actions/Plugins/ScheduleCardRules.h"

#include "core/Actions/Plugins/CalendarFormat.h"
#include "core/Chat/Payloads/CardKinds.h"
#include "core/Services/Coding/DateTexts.h"
#include "core/Services/Coding/DecimalNumber.h"

#include <QStringList>
#include <QTime>

namespace quillstead {

namespace CalendarCardRules {

QString statusWord(std::optional<ProposalStatus> status)
{
    if (!status)
        return QStringLiteral("review");
    return CardKindTable::statusWord(*status, CardKind<CalendarProposalPayload>::words());
}

} // namespace CalendarCardRules

namespace ReminderCardRules {

QString channelLabel(const std::optional<ReminderProposalPayload> &payload)
{
    if (payload) {
        if (payload->channel == u"calendar")
            return QStringLiteral("calendar");
        if (payload->channel == u"imessage")
            return QStringLiteral("imessage");
        if (payload->channel == u"apple_reminders")
            return QStringLiteral("reminders");
    }
    return QStringLiteral("push");
}

QString statusWord(std::optional<ProposalStatus> status)
{
    if (!status)
        return QStringLiteral("review");
    return CardKindTable::statusWord(*status, CardKind<ReminderProposalPayload>::words());
}

QString whenLabel(const std::optional<ReminderProposalPayload> &payload, const QLocale &locale, const QTimeZone &zone)
{
    if (!payload)
        return {};
    if (payload->whenIso.isEmpty())
        return QStringLiteral("No due date");
    return CalendarFormat::dateTime(payload->whenIso, locale, zone);
}

} // namespace ReminderCardRules

namespace CronCardRules {

namespace {

QString dayPhrase(const QString &dayOfWeek)
{
    static const char *const names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    if (dayOfWeek == u"*")
        return QStringLiteral("every day");
    if (dayOfWeek == u"1-5")
        return QStringLiteral("every weekday");
    if (dayOfWeek == u"0,6" || dayOfWeek == u"6,0")
        return QStringLiteral("every weekend");
    if (dayOfWeek.size() == 1 && dayOfWeek[0] >= u'0' && dayOfWeek[0] <= u'6')
        return QStringLiteral("every ") + QLatin1String(names[dayOfWeek[0].unicode() - u'0']);
    return QStringLiteral("on day-of-week=") + dayOfWeek;
}

} // namespace

std::optional<QString> friendlyCron(const QString &expression, const QLocale &locale)
{
    const QStringList pieces = expression.split(u' ', Qt::SkipEmptyParts);
    if (pieces.size() != 5 || pieces[2] != u"*" || pieces[3] != u"*")
        return std::nullopt;
    const std::optional<qint64> minute = DecimalNumber::parse(pieces[0]);
    const std::optional<qint64> hour = DecimalNumber::parse(pieces[1]);
    // Out of range would make a time the clock never shows; no phrase rather than a wrong one.
    if (!minute || !hour || *minute < 0 || *minute > 59 || *hour < 0 || *hour > 23)
        return std::nullopt;
    const QTime time{int(*hour), int(*minute)};
    return dayPhrase(pieces[4]) + QStringLiteral(" at ") + locale.toString(time, QStringLiteral("h:mm AP"));
}

QString scheduleLabel(const std::optional<CronProposalPayload> &payload, const QLocale &locale)
{
    if (!payload)
        return {};
    return friendlyCron(payload->schedule, locale).value_or(payload->schedule);
}

bool isChange(const CronProposalPayload &payload)
{
    return payload.targetJobId.has_value();
}

QString headline(const std::optional<CronProposalPayload> &payload)
{
    const QString offer = QStringLiteral("Want me to just handle this from now on?");
    if (!payload)
        return offer;
    const bool change = isChange(*payload);
    switch (payload->status) {
    case ProposalStatus::pending:
        if (!change)
            return offer;
        return payload->isManagedDefault ? QStringLiteral("Update your ") + payload->name + u'?'
                                         : QStringLiteral("Update this helper?");
    case ProposalStatus::executing:
        return change ? QStringLiteral("updating\u2026") : QStringLiteral("setting it up\u2026");
    case ProposalStatus::applied:
        return change ? QStringLiteral("updated") : QStringLiteral("I'll handle it from now on");
    case ProposalStatus::failed:
        return change ? QStringLiteral("couldn't update it") : QStringLiteral("couldn't set it up");
    case ProposalStatus::rejected:
        if (payload->supersededBy)
            return QStringLiteral("replaced by a newer version");
        return change ? QStringLiteral("left unchanged") : QStringLiteral("left as a one-off");
    }
    return offer;
}

QString rejectedText(const CronProposalPayload &payload)
{
    if (payload.supersededBy)
        return QStringLiteral("The newer version is below");
    return isChange(payload) ? QStringLiteral("Nothing was changed") : QStringLiteral("Nothing was scheduled");
}

QString acceptLabel(bool change)
{
    return change ? QStringLiteral("Save changes") : QStringLiteral("Yes, handle it");
}

QString declineLabel(bool change)
{
    return change ? QStringLiteral("Leave it as is") : QStringLiteral("Just this once");
}

QString executingText(bool change)
{
    return change ? QStringLiteral("Saving changes\u2026") : QStringLiteral("Saving helper\u2026");
}

QString appliedText(bool change)
{
    return change ? QStringLiteral("Changes saved") : QStringLiteral("Helper scheduled");
}

} // namespace CronCardRules

namespace PersonalTaskRules {

bool isOverdue(const TaskMeta &task, const QDateTime &now)
{
    return task.isOpen() && task.dueAt && *task.dueAt < now;
}

std::optional<QString> dueText(const TaskMeta &task, const QDateTime &now, const QLocale &locale, const QTimeZone &zone)
{
    if (!task.dueAt)
        return std::nullopt;
    return QStringLiteral("\u00B7 due ") + DateTexts::relativeShort(*task.dueAt, now, locale, zone);
}

} // namespace PersonalTaskRules

namespace DelegationLinkRules {

QString statusText(const std::optional<LinkedThread> &thread)
{
    if (!thread)
        return QStringLiteral("thread not found");
    if (thread->status == ThreadStatus::awaitingReply)
        return QStringLiteral("sent \u00B7 awaiting reply");
    if (thread->status == ThreadStatus::newReply)
        return QStringLiteral("new reply");
    if (thread->status == ThreadStatus::closed)
        return QStringLiteral("closed");
    return thread->lastMessageKind == MessageKind::sent ? QStringLiteral("sent") : QStringLiteral("ready for review");
}

std::optional<QString> badgeText(const std::optional<LinkedThread> &thread)
{
    if (!thread || !thread->status)
        return std::nullopt;
    switch (*thread->status) {
    case ThreadStatus::awaitingReply:
        return QStringLiteral("awaiting reply");
    case ThreadStatus::newReply:
        return QStringLiteral("new reply");
    case ThreadStatus::closed:
        return QStringLiteral("closed");
    case ThreadStatus::active:
        break;
    }
    return std::nullopt;
}

} // namespace DelegationLinkRules

} // namespace quillstead
