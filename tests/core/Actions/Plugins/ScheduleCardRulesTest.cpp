/*
 * Checks the wording shown on cards for schedules, reminders, calendar events, personal tasks and
 * delegated threads. The rules are plain functions that take a payload or status and, where time
 * matters, a locale, a time zone and the current moment, so the tests pass these in and do not
 * depend on the computer's settings. Cron text goes through friendlyCron, whose phrase is reused
 * by the schedule label and the schedule sentence. Where no honest phrase exists the rules return
 * nothing or the raw text, and the tables check those cases as closely as the readable ones.
 */
#include "core/Actions/Plugins/ScheduleCardRules.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

const QLocale us(QLocale::English, QLocale::UnitedStates);
const QTimeZone newYork("America/New_York");

// Rows hold plain char pointers so that null can mean "none"; they are converted here as UTF-8
// because some texts contain an ellipsis or a middle dot. The loops test for null before
// converting, since a null pointer would turn into an ordinary empty string.
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

// Five fields separated by spaces are read as minute, hour, day of month, month and day of week.
// "30 17 * * 6,0" gives minute 30 and hour 17, so 5:30 PM, and days 6 and 0 in either order make
// "every weekend". A fixed day of month or month gives no phrase, because the wording has no place
// for it and would promise too many runs.
TEST(CronCardRules, FriendlyCron)
{
    // Days may be a star, one digit from 0 to 6, the range 1-5 or a list of different digits. A
    // repeated day, an empty piece or a range inside a list is refused. An hour step of 1 reads
    // "every hour" and 3 reads "every 3 hours", while 0 and 24 give nothing. Hourly wording also
    // needs a numeric minute and a star for the days.
    const struct
    {
        const char *name;
        // Numbers are read by value, so "+0 09" means minute 0 and hour 9, and "-0" is zero.
        // Values too large for 64 bits, or that fit but exceed the field's range, must give no
        // phrase and never wrap round to a valid minute.
        const char *expression;
        const char *phrase; // null: none
    } rows[] = {
        {"weekday", "0 9 * * 1-5", "every weekday at 9:00 AM"},
        {"weekendEitherOrder", "30 17 * * 6,0", "every weekend at 5:30 PM"},
        {"weekend", "30 17 * * 0,6", "every weekend at 5:30 PM"},
        {"everyDay", "0 8 * * *", "every day at 8:00 AM"},
        {"wednesday", "15 7 * * 3", "every Wednesday at 7:15 AM"},
        {"sunday", "0 0 * * 0", "every Sunday at 12:00 AM"},
        {"saturdayNoon", "0 12 * * 6", "every Saturday at 12:00 PM"},
        // No phrase rather than one that shows the field as the backend writes it.
        {"sevenIsNotSunday", "0 9 * * 7", nullptr},
        {"namedDay", "0 9 * * MON", nullptr},
        {"list", "0 9 * * 1,3,5", "every Monday, Wednesday and Friday at 9:00 AM"},
        {"twoDays", "0 9 * * 2,4", "every Tuesday and Thursday at 9:00 AM"},
        {"dayTwice", "0 9 * * 1,1", nullptr},
        {"listWithRange", "0 9 * * 1-3,5", nullptr},
        {"emptyListPiece", "0 9 * * 1,", nullptr},
        {"hourly", "0 * * * *", "every hour"},
        {"hourlyPastTheHour", "15 * * * *", "every hour at 15 minutes past"},
        {"everyThreeHours", "0 */3 * * *", "every 3 hours"},
        {"everyOneHour", "0 */1 * * *", "every hour"},
        {"hourlyOnWeekdays", "0 * * * 1-5", nullptr},
        {"stepOfZero", "0 */0 * * *", nullptr},
        {"stepPastADay", "0 */24 * * *", nullptr},
        {"hourlyStarMinute", "* * * * *", nullptr},
        {"extraSpaces", "  0   9 * *  1-5 ", "every weekday at 9:00 AM"},
        {"signAndLeadingZero", "+0 09 * * *", "every day at 9:00 AM"},
        {"minusZero", "-0 9 * * *", "every day at 9:00 AM"},
        {"lastMinute", "59 23 * * *", "every day at 11:59 PM"},
        {"dayOfMonth", "0 9 1 * *", nullptr},
        {"month", "0 9 * 1 *", nullptr},
        {"starMinute", "* 9 * * *", nullptr},
        {"stepMinute", "*/15 9 * * *", nullptr},
        {"listHour", "0 1,2 * * *", nullptr},
        {"rangeHour", "0 9-17 * * *", nullptr},
        {"fourFields", "0 9 * *", nullptr},
        {"sixFields", "0 0 9 * * *", nullptr},
        {"tabSeparated", "0\t9 * * *", nullptr},
        {"minuteOutOfRange", "75 9 * * *", nullptr},
        {"hourOutOfRange", "0 25 * * *", nullptr},
        {"hour24", "0 24 * * *", nullptr},
        {"negative", "-5 9 * * *", nullptr},
        {"bareSign", "+ 9 * * *", nullptr},
        {"twoSigns", "+-1 9 * * *", nullptr},
        {"overflow", "99999999999999999999 9 * * *", nullptr},
        {"int64Max", "9223372036854775807 9 * * *", nullptr},
        {"empty", "", nullptr},
    };
    for (const auto &row : rows) {
        const std::optional<QString> phrase = CronCardRules::friendlyCron(s(row.expression), us);
        // The two outcomes are kept apart so that an empty phrase cannot pass for no phrase.
        if (row.phrase)
            EXPECT_EQ(phrase, std::optional<QString>(s(row.phrase))) << row.name;
        else
            EXPECT_FALSE(phrase) << row.name << ": " << qPrintable(phrase.value_or(QString()));
    }
}

TEST(CronCardRules, HeadlineByStatusAndWording)
{
    // A target job id is what makes a proposal a change to an existing job; without one it is new.
    // The lambda sets just the fields the headline depends on and gives the rest fixed values.
    const auto payload = [](ProposalStatus status, bool change, bool managed = false,
                            std::optional<QString> supersededBy = std::nullopt) {
        CronProposalPayload p(s("Daily briefing"), s("0 9 * * *"), s("p"), s("UTC"), status);
        if (change)
            p.targetJobId = s("job-1");
        p.isManagedDefault = managed;
        p.supersededBy = supersededBy;
        return p;
    };
    // The managed flag matters only for a pending change, where the job's name enters the
    // question: "Update your Daily briefing?". On a pending new proposal it has no effect. A
    // rejected proposal with a successor says that it was replaced, whether it was new or a
    // change.
    const struct
    {
        const char *name;
        std::optional<CronProposalPayload> payload;
        const char *headline;
    } rows[] = {
        {"noPayload", std::nullopt, "Want me to just handle this from now on?"},
        {"pendingNew", payload(ProposalStatus::pending, false, true), "Want me to just handle this from now on?"},
        {"pendingManagedChange", payload(ProposalStatus::pending, true, true), "Update your Daily briefing?"},
        {"pendingChange", payload(ProposalStatus::pending, true), "Update this helper?"},
        {"executingNew", payload(ProposalStatus::executing, false), "setting it up…"},
        {"executingChange", payload(ProposalStatus::executing, true), "updating…"},
        {"appliedNew", payload(ProposalStatus::applied, false), "I'll handle it from now on"},
        {"appliedChange", payload(ProposalStatus::applied, true), "updated"},
        {"failedNew", payload(ProposalStatus::failed, false), "couldn't set it up"},
        {"failedChange", payload(ProposalStatus::failed, true), "couldn't update it"},
        {"rejectedNew", payload(ProposalStatus::rejected, false), "left as a one-off"},
        {"rejectedChange", payload(ProposalStatus::rejected, true), "left unchanged"},
        {"replacedNew", payload(ProposalStatus::rejected, false, false, s("m2")), "replaced by a newer version"},
        {"replacedChange", payload(ProposalStatus::rejected, true, false, s("m2")), "replaced by a newer version"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(CronCardRules::headline(row.payload), s(row.headline)) << row.name;

    EXPECT_EQ(CronCardRules::scheduleLabel(std::nullopt), QString());
    // This schedule has a stepped minute, for which there is no phrase, so the label falls back to
    // the expression itself and the card does not stay blank.
    CronProposalPayload odd = payload(ProposalStatus::pending, false);
    odd.schedule = s("*/5 * * * *");
    EXPECT_EQ(CronCardRules::scheduleLabel(odd, us), s("*/5 * * * *"));
}

// A schedule is read in its job's zone: a row names that zone only when it is not the computer's.
TEST(CronCardRules, ScheduleNamesItsZoneWhenItIsNotTheComputers)
{
    const QTimeZone utc = QTimeZone::utc();
    // The zone's name comes from the last part of its id, with underscores as blanks:
    // "America/Los_Angeles" gives "Los Angeles time", while UTC stands without the word "time".
    // "Etc/UTC" on a UTC computer counts as the same zone although the ids differ. An empty zone
    // names none, and a schedule without a phrase gives no sentence, whatever its zone.
    const struct
    {
        const char *name;
        const char *expression;
        const char *zone;
        // Takes the place of the computer's own zone, so the rows give the same result on any
        // machine.
        QTimeZone here;
        const char *sentence; // null: none
    } rows[] = {
        {"elsewhere", "0 8 * * *", "America/Los_Angeles", utc, "Every day at 8:00 AM (Los Angeles time)"},
        {"here", "0 8 * * *", "America/New_York", newYork, "Every day at 8:00 AM"},
        {"noZone", "0 8 * * 1-5", "", newYork, "Every weekday at 8:00 AM"},
        {"utcOnAUtcComputer", "0 8 * * *", "Etc/UTC", utc, "Every day at 8:00 AM"},
        {"utcElsewhere", "0 8 * * *", "UTC", newYork, "Every day at 8:00 AM (UTC)"},
        {"berlin", "30 7 * * 1", "Europe/Berlin", newYork, "Every Monday at 7:30 AM (Berlin time)"},
        {"hourly", "0 */2 * * *", "Europe/Berlin", newYork, "Every 2 hours (Berlin time)"},
        {"unreadable", "0 9 1 * *", "Europe/Berlin", newYork, nullptr},
    };
    for (const auto &row : rows) {
        const std::optional<QString> sentence
            = CronCardRules::scheduleSentence(s(row.expression), s(row.zone), us, row.here);
        if (row.sentence)
            EXPECT_EQ(sentence, std::optional<QString>(s(row.sentence))) << row.name;
        else
            EXPECT_FALSE(sentence) << row.name;
    }

    CronProposalPayload proposal(s("Brief"), s("0 9 * * 1-5"), s("p"), s("America/Los_Angeles"),
                                 ProposalStatus::pending);
    // One proposal read from two places: the zone is added in New York and left out in Los
    // Angeles. Unlike the sentence, the label keeps the phrase's small first letter.
    EXPECT_EQ(CronCardRules::scheduleLabel(proposal, us, newYork), s("every weekday at 9:00 AM (Los Angeles time)"));
    EXPECT_EQ(CronCardRules::scheduleLabel(proposal, us, QTimeZone("America/Los_Angeles")),
              s("every weekday at 9:00 AM"));
    // A 24-hour locale reads its own clock.
    EXPECT_EQ(CronCardRules::friendlyCron(s("30 17 * * *"), QLocale(QLocale::German, QLocale::Germany)),
              std::optional<QString>(s("every day at 17:30")));
}

TEST(ReminderCardRules, ChannelStatusAndTime)
{
    const auto reminder = [](const char *when, const char *channel) {
        return ReminderProposalPayload(s(when), s("Call mom"), s(channel), ProposalStatus::pending);
    };
    // Three words pass through unchanged and "apple_reminders" is shortened. The rest, including
    // an empty channel and "Calendar" with a capital, fall back to "push", so the comparison is
    // exact.
    const struct
    {
        const char *channel;
        const char *label;
    } channels[] = {{"apple_reminders", "reminders"},
                    {"calendar", "calendar"},
                    {"imessage", "imessage"},
                    {"push", "push"},
                    {"sms", "push"},
                    {"", "push"},
                    {"Calendar", "push"}};
    for (const auto &row : channels)
        EXPECT_EQ(ReminderCardRules::channelLabel(reminder("", row.channel)), s(row.label)) << row.channel;
    EXPECT_EQ(ReminderCardRules::channelLabel(std::nullopt), s("push"));

    EXPECT_EQ(ReminderCardRules::whenLabel(std::nullopt, us, newYork), QString());
    // An empty time has its own text, while words that are not a timestamp are shown just as they
    // were written.
    EXPECT_EQ(ReminderCardRules::whenLabel(reminder("", "push"), us, newYork), s("No due date"));
    EXPECT_EQ(ReminderCardRules::whenLabel(reminder("tomorrow at 6", "push"), us, newYork), s("tomorrow at 6"));
    // 18:00 at seven hours behind UTC is 01:00 UTC on the 27th, which is 21:00 on the 26th in New
    // York. The comparison stops before the PM marker because the space in front of it varies with
    // the locale data.
    EXPECT_TRUE(ReminderCardRules::whenLabel(reminder("2026-05-26T18:00:00-07:00", "push"), us, newYork)
                    .startsWith(s("May 26, 2026, 9:00")));

    EXPECT_EQ(ReminderCardRules::statusWord(std::nullopt), s("review"));
    EXPECT_EQ(ReminderCardRules::statusWord(ProposalStatus::pending), s("review before scheduling"));
    EXPECT_EQ(ReminderCardRules::statusWord(ProposalStatus::executing), s("scheduling…"));
    EXPECT_EQ(ReminderCardRules::statusWord(ProposalStatus::applied), s("scheduled"));
    // Calendar cards share "review" for a missing status with reminders but have their own words
    // for the other states, so the two functions cannot be swapped.
    EXPECT_EQ(CalendarCardRules::statusWord(ProposalStatus::pending), s("review before creating"));
    EXPECT_EQ(CalendarCardRules::statusWord(ProposalStatus::executing), s("creating…"));
    EXPECT_EQ(CalendarCardRules::statusWord(ProposalStatus::applied), s("created"));
    EXPECT_EQ(CalendarCardRules::statusWord(ProposalStatus::rejected), s("discarded"));
    EXPECT_EQ(CalendarCardRules::statusWord(std::nullopt), s("review"));
}

TEST(PersonalTaskRules, DueAndOverdue)
{
    // The moment is passed to the rules, so "ago" and "in" are measured from here and not from the
    // real clock.
    const QDateTime now = QDateTime(QDate(2025, 3, 10), QTime(16, 0), Qt::UTC);
    TaskMeta task;
    task.ask = s("Send the deck");
    // Without a due date there is no text at all, and the task cannot be overdue.
    EXPECT_FALSE(PersonalTaskRules::dueText(task, now, us, newYork));
    EXPECT_FALSE(PersonalTaskRules::isOverdue(task, now));

    task.dueAt = now.addSecs(-3600);
    EXPECT_EQ(PersonalTaskRules::dueText(task, now, us, newYork), std::optional<QString>(s("· due 1 hr. ago")));
    EXPECT_TRUE(PersonalTaskRules::isOverdue(task, now));
    // Completing a task ends its being overdue, even though the due time is still an hour in the
    // past.
    task.completedAt = now;
    EXPECT_FALSE(PersonalTaskRules::isOverdue(task, now));

    // Cleared so that the last check depends on the future due date alone and not on completion.
    task.completedAt.reset();
    task.dueAt = now.addDays(2);
    EXPECT_EQ(PersonalTaskRules::dueText(task, now, us, newYork), std::optional<QString>(s("· due in 2 days")));
    EXPECT_FALSE(PersonalTaskRules::isOverdue(task, now));
}

TEST(DelegationLinkRules, StatusAndBadge)
{
    using Linked = DelegationLinkRules::LinkedThread;
    // The thread's status is looked at first: a closed thread whose last message is a draft is
    // "closed". Only when the status is active or absent does the last message decide, with sent
    // giving "sent" and text or no message giving "ready for review".
    const struct
    {
        const char *name;
        std::optional<Linked> thread;
        const char *status;
        // A badge appears just for awaiting reply, new reply and closed. It is not always the
        // status text: "sent · awaiting reply" has the shorter badge "awaiting reply".
        const char *badge; // null: none
    } rows[] = {
        {"unknownThread", std::nullopt, "thread not found", nullptr},
        {"awaitingReply", Linked{ThreadStatus::awaitingReply, MessageKind::sent}, "sent · awaiting reply",
         "awaiting reply"},
        {"newReply", Linked{ThreadStatus::newReply, std::nullopt}, "new reply", "new reply"},
        {"closed", Linked{ThreadStatus::closed, MessageKind::draft}, "closed", "closed"},
        {"activeLastSent", Linked{ThreadStatus::active, MessageKind::sent}, "sent", nullptr},
        {"noStatusLastSent", Linked{std::nullopt, MessageKind::sent}, "sent", nullptr},
        {"activeLastText", Linked{ThreadStatus::active, MessageKind::text}, "ready for review", nullptr},
        {"activeNoMessages", Linked{ThreadStatus::active, std::nullopt}, "ready for review", nullptr},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(DelegationLinkRules::statusText(row.thread), s(row.status)) << row.name;
        const std::optional<QString> badge = DelegationLinkRules::badgeText(row.thread);
        if (row.badge)
            EXPECT_EQ(badge, std::optional<QString>(s(row.badge))) << row.name;
        else
            EXPECT_FALSE(badge) << row.name;
    }
}

TEST(CronCardRules, AMegabyteExpressionGivesNoPhrase)
{
    // 1 << 20 is 1,048,576 characters. Adding the other four fields keeps the field count right,
    // so the refusal has to come from the huge minute.
    QString expression(1 << 20, u'9');
    EXPECT_FALSE(CronCardRules::friendlyCron(expression + QStringLiteral(" 9 * * *"), us));
    // Blanks alone leave no fields, however many there are, so this ends like the empty
    // expression.
    EXPECT_FALSE(CronCardRules::friendlyCron(QString(1 << 20, u' '), us));
}
