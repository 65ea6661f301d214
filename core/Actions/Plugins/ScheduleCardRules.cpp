/*
 * Supplies the words that calendar, reminder, helper, task and delegation cards show, computed
 * from payloads, times and locale without changing any of them. The largest part puts a five-piece
 * cron expression into words: friendlyCron tries an hourly phrase first, then a fixed time on
 * named days, and gives nothing for a pattern it can't express. scheduleSentence and scheduleLabel
 * add a zone note to that phrase, and differ in what they do when there is none.
 */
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
    // Reached without a payload and for any channel word not listed above.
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
    // An empty time is a reminder without a date and is said so, unlike a missing payload, which
    // gives empty text.
    if (payload->whenIso.isEmpty())
        return QStringLiteral("No due date");
    return CalendarFormat::dateTime(payload->whenIso, locale, zone);
}

} // namespace ReminderCardRules

namespace CronCardRules {

namespace {

// Indexed by cron's day number, where Sunday is 0, so the order must not change.
const char *const dayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// "Monday, Wednesday and Friday" for "1,3,5"; none unless every piece is one day 0-6, each once.
std::optional<QString> dayList(const QString &dayOfWeek)
{
    const QStringList pieces = dayOfWeek.split(u',');
    QStringList names;
    for (const QString &piece : pieces) {
        // The size test comes first because a list such as "1,,3" has an empty piece with no
        // character to read. Ranges like "1-3" and the day 7 are refused as well.
        if (piece.size() != 1 || piece[0] < u'0' || piece[0] > u'6')
            return std::nullopt;
        const QString name = QLatin1String(dayNames[piece[0].unicode() - u'0']);
        if (names.contains(name))
            return std::nullopt;
        names.append(name);
    }
    if (names.isEmpty())
        return std::nullopt;
    // Taken off before joining, so that a single day is returned alone, without an "and".
    const QString last = names.takeLast();
    return names.isEmpty() ? last : names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

std::optional<QString> dayPhrase(const QString &dayOfWeek)
{
    // The short forms are tested before the list: dayList would refuse "*" and "1-5", and would
    // spell "0,6" as "Sunday and Saturday". The written form decides, so "1,2,3,4,5" is spelled
    // out day by day and doesn't become "every weekday".
    if (dayOfWeek == u"*")
        return QStringLiteral("every day");
    if (dayOfWeek == u"1-5")
        return QStringLiteral("every weekday");
    if (dayOfWeek == u"0,6" || dayOfWeek == u"6,0")
        return QStringLiteral("every weekend");
    if (const std::optional<QString> days = dayList(dayOfWeek))
        return QStringLiteral("every ") + *days;
    return std::nullopt;
}

bool inRange(const std::optional<qint64> &value, qint64 last)
{
    // False for a missing value, so callers may dereference once this has passed.
    return value && *value >= 0 && *value <= last;
}

// "every hour", "every 3 hours", each at the top of the hour or "at 15 minutes past"; the hour
// piece "*" or "*/N".
std::optional<QString> hourlyPhrase(const QString &minuteText, const QString &hourText)
{
    qint64 every = 1;
    if (hourText.startsWith(u"*/")) {
        const std::optional<qint64> step = DecimalNumber::parse(hourText.mid(2));
        if (!step || *step < 1 || *step > 23)
            return std::nullopt;
        every = *step;
    } else if (hourText != u"*") {
        return std::nullopt;
    }
    const std::optional<qint64> minute = DecimalNumber::parse(minuteText);
    if (!inRange(minute, 59))
        return std::nullopt;
    QString phrase = every == 1 ? QStringLiteral("every hour") : QStringLiteral("every %1 hours").arg(every);
    if (*minute != 0)
        phrase += QStringLiteral(" at %1 minutes past").arg(*minute);
    return phrase;
}

bool sameZone(const QString &id, const QTimeZone &here)
{
    // These ids name the same clock, so any two of them count as one zone. Other zones match only
    // by identical id, even where their times agree.
    static const QStringList utc{QStringLiteral("UTC"),           QStringLiteral("Etc/UTC"),
                                 QStringLiteral("GMT"),           QStringLiteral("Etc/GMT"),
                                 QStringLiteral("Etc/Universal"), QStringLiteral("Universal"),
                                 QStringLiteral("Zulu"),          QStringLiteral("Etc/Zulu")};
    const QString hereId = QString::fromUtf8(here.id());
    return id == hereId || (utc.contains(id) && utc.contains(hereId));
}

} // namespace

std::optional<QString> friendlyCron(const QString &expression, const QLocale &locale)
{
    const QStringList pieces = expression.split(u' ', Qt::SkipEmptyParts);
    // The phrases can't mention a day of the month or a month, so both must be "*"; dropping this
    // test would describe a monthly job as a daily one. Repeated spaces between pieces do no harm.
    if (pieces.size() != 5 || pieces[2] != u"*" || pieces[3] != u"*")
        return std::nullopt;
    // The hourly phrase has no place for days, so it is tried only when every day is meant. For a
    // fixed hour, as in "30 9 * * *", it gives nothing and the code below takes over.
    if (pieces[4] == u"*")
        if (std::optional<QString> hourly = hourlyPhrase(pieces[0], pieces[1]))
            return hourly;
    const std::optional<qint64> minute = DecimalNumber::parse(pieces[0]);
    const std::optional<qint64> hour = DecimalNumber::parse(pieces[1]);
    // Out of range would make a time the clock never shows; no phrase rather than a wrong one.
    if (!inRange(minute, 59) || !inRange(hour, 23))
        return std::nullopt;
    const std::optional<QString> days = dayPhrase(pieces[4]);
    if (!days)
        return std::nullopt;
    const QTime time{int(*hour), int(*minute)};
    // "30 9 * * 1-5" gives "every weekday at " followed by 9:30 in the locale's short form.
    return *days + QStringLiteral(" at ") + locale.toString(time, DateTexts::shortTimeFormat(locale));
}

QString zonePlace(const QString &timezone)
{
    // Takes the part after the last slash: "America/New_York" becomes "New York", and an id
    // without a slash is kept whole.
    return timezone.section(u'/', -1).replace(u'_', u' ');
}

QString zoneNote(const QString &timezone, const QTimeZone &here)
{
    // The note is only of use when the schedule runs on another clock than the reader's; an empty
    // zone id adds none either.
    if (timezone.isEmpty() || sameZone(timezone, here))
        return {};
    const QString place = zonePlace(timezone);
    // Catches "Etc/UTC" too, since zonePlace has already cut the prefix, and avoids the odd "UTC
    // time".
    if (place == u"UTC" || place == u"GMT")
        return QStringLiteral(" (UTC)");
    return QStringLiteral(" (") + place + QStringLiteral(" time)");
}

std::optional<QString> scheduleSentence(const QString &expression, const QString &timezone, const QLocale &locale,
                                        const QTimeZone &here)
{
    std::optional<QString> phrase = friendlyCron(expression, locale);
    // Each phrase of friendlyCron begins with "every", so once this test has passed there is a
    // first letter to capitalise. scheduleLabel keeps the lower case.
    if (!phrase)
        return std::nullopt;
    (*phrase)[0] = phrase->at(0).toUpper();
    return *phrase + zoneNote(timezone, here);
}

QString scheduleLabel(const std::optional<CronProposalPayload> &payload, const QLocale &locale, const QTimeZone &here)
{
    if (!payload)
        return {};
    const std::optional<QString> phrase = friendlyCron(payload->schedule, locale);
    // What the person is asked to approve: as written when it can't be put in words.
    return phrase ? *phrase + zoneNote(payload->timezone, here) : payload->schedule;
}

bool isChange(const CronProposalPayload &payload)
{
    // The id of an existing job is the sole mark of a change; a proposal without one sets up a new
    // helper.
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
        // A managed default called "Morning brief" gives "Update your Morning brief?"; other
        // helpers are not named.
        return payload->isManagedDefault ? QStringLiteral("Update your ") + payload->name + u'?'
                                         : QStringLiteral("Update this helper?");
    case ProposalStatus::executing:
        return change ? QStringLiteral("updating\u2026") : QStringLiteral("setting it up\u2026");
    case ProposalStatus::applied:
        return change ? QStringLiteral("updated") : QStringLiteral("I'll handle it from now on");
    case ProposalStatus::failed:
        return change ? QStringLiteral("couldn't update it") : QStringLiteral("couldn't set it up");
    case ProposalStatus::rejected:
        // Tested before `change`, because being replaced matters more to the reader than what the
        // old proposal would have done. rejectedText keeps the same order, so headline and text
        // agree.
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
    // This pair and the three below follow the split in headline between a new helper and a
    // changed one; reword them together so that a card keeps one tone.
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
    // The comparison is strict: a task due at this very moment is not overdue yet. One that is no
    // longer open, or has no due time, never is.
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
    // The status is optional, and an empty one equals none of these values. Such a thread, like an
    // active one, falls through to the kind of its last message.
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
    // Unlike statusText, which has words for every case, the badge is left out for a missing
    // thread, a thread without a status and an active one.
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
