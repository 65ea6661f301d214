/*
 * Covers the steps that turn several sources into one reminder list. Pending notifications, cron
 * jobs, list items and leftover snapshots are each converted to reminders, with stored snapshots
 * supplying state such as escalated or snoozed where the source cannot. The combined list is then
 * folded to remove duplicates, sorted by fire date, and counted for the day and for what is
 * overdue. All inputs are built by hand with fixed times, and Berlin serves as the local zone so
 * that day boundaries differ from UTC.
 */
#include "core/Actions/Reminders/ReminderMerge.h"

#include "core/Actions/Appliers/CronJobsClient.h"
#include "core/Services/LocalSources/EventKitMapping.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::Reminders;

namespace {

// The text should carry a Z or an offset, because Qt reads an ISO time without one in the
// machine's own zone before the conversion to UTC.
QDateTime utc(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

// Builds a push reminder without sources; a test that needs another channel or sources sets them
// afterwards. Passing std::nullopt gives an undated reminder.
Reminder reminder(const char *id, const char *title, std::optional<QDateTime> fire, Status status = Status::active)
{
    Reminder r;
    r.id = QString::fromUtf8(id);
    r.title = QString::fromUtf8(title);
    r.fireDate = std::move(fire);
    r.status = status;
    r.channel = Channel::push;
    return r;
}

// The trigger holds either a single date or a repeating time, and the user info decides whether
// the request counts as a reminder at all. The fixed title "Reminder" is generic on purpose of the
// checks below, where the body supplies the reminder's title.
LocalNotificationRequest request(const char *id, QMap<QString, QString> userInfo, LocalNotificationTrigger trigger,
                                 const char *body = "body")
{
    LocalNotificationRequest r;
    r.identifier = QString::fromUtf8(id);
    r.title = QStringLiteral("Reminder");
    r.body = QString::fromUtf8(body);
    r.userInfo = std::move(userInfo);
    r.trigger = std::move(trigger);
    return r;
}

const QTimeZone berlin("Europe/Berlin");

} // namespace

TEST(ReminderMergeTest, TextsOfRecurrenceCronAndNextFire)
{
    // The first letter is raised and the others lowered in each word, so "mONTHLY" becomes
    // "Monthly". An empty word still gets a label, "Recurring".
    const std::vector<std::pair<QString, QString>> words{
        {"daily", "Daily"},
        {"weekly", "Weekly"},
        {"weekdays", "Weekdays"},
        {"", "Recurring"},
        {"every other day", "Every Other Day"},
        {"Daily", "Daily"},
        {"mONTHLY", "Monthly"},
    };
    for (const auto &[word, label] : words)
        EXPECT_EQ(ReminderMerge::recurrenceLabel(word), label) << word.toStdString();

    // Here an expression without a phrase is returned as written, unlike the fixed fallback text
    // of the other cron formatter. That applies to a day of the month and to hour steps.
    const std::vector<std::pair<QString, QString>> crons{
        {"0 9 * * *", "Daily \u00B7 9:00 AM"},
        {"30 17 * * 1-5", "Weekdays \u00B7 5:30 PM"},
        {"0 12 * * 5", "Fridays \u00B7 12:00 PM"},
        {"15 0 * * 6,0", "Weekends \u00B7 12:15 AM"},
        {"0 9 1 * *", "0 9 1 * *"},
        {"0 */2 * * *", "0 */2 * * *"},
    };
    for (const auto &[expr, label] : crons)
        EXPECT_EQ(ReminderMerge::humanizeCron(expr), label) << expr.toStdString();

    // A time without an offset is taken as UTC. With -07:00, 18:00 moves to 01:00 UTC on the
    // following day. Fractional seconds are refused, so they give no value just as a plain word
    // does.
    EXPECT_EQ(ReminderMerge::parseNextFire(QStringLiteral("2026-05-26T18:00")), utc("2026-05-26T18:00:00Z"));
    EXPECT_EQ(ReminderMerge::parseNextFire(QStringLiteral("2026-05-26T18:00:00-07:00")), utc("2026-05-27T01:00:00Z"));
    EXPECT_EQ(ReminderMerge::parseNextFire(QStringLiteral("2026-05-26T18:00:00.250Z")), std::nullopt);
    EXPECT_EQ(ReminderMerge::parseNextFire(QStringLiteral("tomorrow")), std::nullopt);
    EXPECT_EQ(ReminderMerge::parseNextFire(std::nullopt), std::nullopt);
}

TEST(ReminderMergeTest, FoldingKeepsTheFirstAndUnitesSourcesThenSortsStably)
{
    // Duplicates share a title, compared without case, and the minute of their fire date.
    // 09:00:10, 09:00:50 and 09:00:00 therefore fold together, while 09:01:00 stays apart although
    // it is only ten seconds after 09:00:50. Channel and status play no part in the match.
    Reminder local = reminder("n1", "Call Mum", utc("2026-03-02T09:00:10Z"));
    Reminder listed = reminder("a1", "call mum", utc("2026-03-02T09:00:50Z"));
    listed.channel = Channel::appleReminders;
    listed.sources = {appleSource};
    Reminder orphan = reminder("o1", "CALL MUM", utc("2026-03-02T09:00:00Z"), Status::completed);
    Reminder undatedA = reminder("u1", "Water plants", std::nullopt);
    Reminder undatedB = reminder("u2", "water plants", std::nullopt);
    undatedB.sources = {QStringLiteral("x")};
    Reminder later = reminder("l1", "Later", utc("2026-03-03T09:00:00Z"));
    Reminder otherMinute = reminder("m1", "Call Mum", utc("2026-03-02T09:01:00Z"));

    // Seven entries become four: the second undated one folds into the first, and the listed and
    // completed ones fold into "n1". Each survivor keeps the place of its first occurrence, so
    // input order decides which id and channel win.
    QList<Reminder> merged
        = ReminderMerge::deduplicate({undatedA, local, later, listed, undatedB, orphan, otherMinute});
    ASSERT_EQ(merged.size(), 4);
    EXPECT_EQ(merged[0].id, QStringLiteral("u1"));
    // The first undated entry had no sources of its own, so this one was taken over from the
    // duplicate that was dropped.
    EXPECT_EQ(merged[0].sources, QStringList{QStringLiteral("x")});
    EXPECT_EQ(merged[1].id, QStringLiteral("n1"));
    EXPECT_EQ(merged[1].sources, QStringList{appleSource});
    EXPECT_EQ(merged[1].channel, Channel::push);

    ReminderMerge::sortByFireDate(merged);
    QStringList order;
    for (const Reminder &r : merged)
        order.append(r.id);
    // Dated reminders come in ascending order and undated ones go last, which moves "u1" from the
    // front to the end.
    EXPECT_EQ(order, (QStringList{"n1", "m1", "l1", "u1"}));
}

TEST(ReminderMergeTest, NotificationsBecomeOneOffsAndGroups)
{
    const QDateTime now = utc("2026-03-02T06:00:00Z"); // Monday 07:00 in Berlin
    const QMap<QString, QString> reminderInfo{{NotificationKeys::kind, NotificationKeys::kindReminder}};
    // Builds the user info of one member of a recurring group. Both members share the same
    // recurring id, which is what ties them together, while channel, body and word may differ. A
    // null word leaves the recurrence key out.
    auto grouped = [&](const char *channel, const char *body, const char *word) {
        QMap<QString, QString> info = reminderInfo;
        info.insert(NotificationKeys::recurringId, QStringLiteral("reminder-recurring-G"));
        info.insert(NotificationKeys::channel, QString::fromUtf8(channel));
        info.insert(NotificationKeys::body, QString::fromUtf8(body));
        if (word)
            info.insert(NotificationKeys::recurrence, QString::fromUtf8(word));
        return info;
    };
    // The kind must match exactly: neither this value with its trailing blank nor the capitalised
    // "Reminder" below is accepted as a reminder.
    QMap<QString, QString> trailingBlank{{NotificationKeys::kind, QStringLiteral("reminder ")}};
    QMap<QString, QString> imessage = reminderInfo;
    imessage.insert(NotificationKeys::channel, Channel::imessage);
    imessage.insert(NotificationKeys::body, QStringLiteral("Pay rent"));

    // Six requests yield three reminders: two are dropped for their kind and the two weekday
    // requests join into one group. The Tuesday member is listed before the Monday one so that
    // taking texts from the first and the time from the earliest can be told apart.
    const QList<LocalNotificationRequest> pending{
        request("reminder-recurring-G-w3", grouped("imessage", "Stretch", "weekdays"),
                RepeatingNotificationTime{9, 0, 3}),
        request("plain", reminderInfo, utc("2026-03-05T10:00:00Z"), "From body"),
        request("other", {{NotificationKeys::kind, QStringLiteral("Reminder")}}, utc("2026-03-05T10:00:00Z")),
        request("blank", trailingBlank, utc("2026-03-05T10:00:00Z")),
        request("reminder-recurring-G-w2", grouped("push", "Other title", "weekly"),
                RepeatingNotificationTime{9, 0, 2}),
        request("texted", imessage, utc("2026-03-04T10:00:00Z")),
    };
    PersistedReminderState::Map stored;
    // The snapshot is found by the notification's identifier and supplies status, sources and fire
    // count, none of which the pending request holds.
    stored.insert(QStringLiteral("texted"),
                  {QStringLiteral("texted"),
                   QStringLiteral("Pay rent"),
                   Channel::imessage,
                   std::nullopt,
                   Status::escalated,
                   {QStringLiteral("apple")},
                   3});

    // One-off reminders come first in the result and the group follows, even though a group member
    // opens the input.
    const QList<Reminder> reminders = ReminderMerge::fromNotifications(pending, stored, now, berlin);
    ASSERT_EQ(reminders.size(), 3);
    EXPECT_EQ(reminders[0].id, QStringLiteral("plain"));
    EXPECT_EQ(reminders[0].title, QStringLiteral("From body"));
    // No channel was given in this request's user info, so push is the default.
    EXPECT_EQ(reminders[0].channel, Channel::push);
    EXPECT_EQ(reminders[0].kind, Kind::quick);
    EXPECT_EQ(reminders[0].underlyingNotificationId, QStringLiteral("plain"));
    EXPECT_EQ(reminders[1].status, Status::escalated);
    EXPECT_EQ(reminders[1].fireCount, 3);
    EXPECT_EQ(reminders[1].sources, QStringList{QStringLiteral("apple")});

    const Reminder &group = reminders[2];
    EXPECT_EQ(group.id, QStringLiteral("reminder-recurring-G"));
    EXPECT_EQ(group.kind, Kind::recurring);
    // Title, channel and recurrence come from the first listed member, the Tuesday one, and the
    // differing values of the second are ignored.
    EXPECT_EQ(group.title, QStringLiteral("Stretch"));
    EXPECT_EQ(group.channel, Channel::imessage);
    EXPECT_EQ(group.recurrence, QStringLiteral("Weekdays"));
    // Weekdays count from Sunday as 1, so 2 is Monday. It is Monday 07:00 in Berlin, which leaves
    // today's 09:00 still ahead, and that is 08:00 UTC.
    EXPECT_EQ(group.fireDate, utc("2026-03-02T08:00:00Z")) << "Monday 09:00 is sooner than Tuesday's";
    EXPECT_EQ(group.status, Status::active);
}

TEST(ReminderMergeTest, JobsAndListItemsAndOrphans)
{
    // The next fire time is given without an offset, and the check below expects it to be read as
    // UTC.
    auto job = [](const char *id, std::optional<QString> runKind) {
        CronJob j;
        j.id = QString::fromUtf8(id);
        j.name = QStringLiteral("Standup");
        j.cronExpr = QStringLiteral("30 17 * * 1-5");
        j.runKind = std::move(runKind);
        j.nextFireAt = QStringLiteral("2026-05-26T18:00");
        return j;
    };
    // Only a job whose run kind is "reminder" is taken; an absent kind is skipped just like a
    // different one.
    const QList<Reminder> fromJobs = ReminderMerge::fromCronJobs(
        {job("j1", QStringLiteral("reminder")), job("j2", std::nullopt), job("j3", QStringLiteral("catchup"))}, {});
    ASSERT_EQ(fromJobs.size(), 1);
    EXPECT_EQ(fromJobs[0].underlyingCronJobId, QStringLiteral("j1"));
    EXPECT_EQ(fromJobs[0].channel, Channel::push);
    EXPECT_EQ(fromJobs[0].recurrence, QStringLiteral("Weekdays \u00B7 5:30 PM"));
    EXPECT_EQ(fromJobs[0].fireDate, utc("2026-05-26T18:00:00Z"));

    auto item = [](const char *id, std::optional<QString> due, bool completed) {
        LocalReminderItem i;
        i.id = QString::fromUtf8(id);
        i.title = QStringLiteral("Dentist");
        i.due = std::move(due);
        i.completed = completed;
        return i;
    };
    // Both snapshots are snoozed and both items are due at 10:00:00. One stored time is 30 seconds
    // off and still counts as the same due time, the other is five minutes off and does not.
    PersistedReminderState::Map stored;
    stored.insert(QStringLiteral("kept"),
                  {QStringLiteral("kept"),
                   QStringLiteral("Dentist"),
                   Channel::appleReminders,
                   utc("2026-03-02T10:00:30Z"),
                   Status::snoozed,
                   {},
                   0});
    stored.insert(QStringLiteral("moved"),
                  {QStringLiteral("moved"),
                   QStringLiteral("Dentist"),
                   Channel::appleReminders,
                   utc("2026-03-02T10:05:00Z"),
                   Status::snoozed,
                   {},
                   0});
    // Filled by the call with the ids it turned into reminders, so a caller can tell which list
    // items are still open.
    QSet<QString> seen;
    const QList<Reminder> fromList = ReminderMerge::fromReminderItems(
        {item("kept", QStringLiteral("2026-03-02T10:00:00Z"), false),
         item("moved", QStringLiteral("2026-03-02T10:00:00Z"), false), item("done", std::nullopt, true),
         item("bad", QStringLiteral("soon"), false)},
        stored, seen);
    // The completed item is left out of both the result and the seen ids. The item with the
    // unreadable due text is kept, but without a date, so a bad date does not lose the reminder.
    ASSERT_EQ(fromList.size(), 3);
    EXPECT_EQ(seen, (QSet<QString>{"kept", "moved", "bad"}));
    EXPECT_EQ(fromList[0].status, Status::snoozed);
    EXPECT_EQ(fromList[1].status, Status::active) << "the due time moved away from the snooze";
    EXPECT_EQ(fromList[2].fireDate, std::nullopt);
    EXPECT_EQ(fromList[0].sources, QStringList{appleSource});

    // An orphan is rebuilt from its snapshot alone, so it keeps status and fire count but has no
    // notification or cron job behind it.
    const Reminder orphan = ReminderMerge::fromOrphan(
        {QStringLiteral("o"), QStringLiteral("Old"), Channel::imessage, std::nullopt, Status::completed, {}, 2});
    EXPECT_EQ(orphan.kind, Kind::quick);
    EXPECT_EQ(orphan.status, Status::completed);
    EXPECT_EQ(orphan.fireCount, 2);
    EXPECT_FALSE(orphan.underlyingNotificationId || orphan.underlyingCronJobId);
}

TEST(ReminderMergeTest, CountsTakeOpenRemindersByDayAndOverdue)
{
    const QDateTime now = utc("2026-03-02T11:00:00Z"); // 12:00 in Berlin
    // Chosen around the Berlin day: 23:30 UTC is already 00:30 on 3 March there, so it falls
    // outside today even though the UTC date is the same. The snoozed and completed entries lie in
    // the past yet must not count as overdue.
    const QList<Reminder> reminders{
        reminder("yesterday", "a", utc("2026-03-01T12:00:00Z")),
        reminder("this morning", "b", utc("2026-03-02T07:00:00Z"), Status::escalated),
        reminder("tonight", "c", utc("2026-03-02T20:00:00Z")),
        reminder("after midnight here", "d", utc("2026-03-02T23:30:00Z")),
        reminder("snoozed", "e", utc("2026-03-02T10:00:00Z"), Status::snoozed),
        reminder("completed", "f", utc("2026-03-02T10:00:00Z"), Status::completed),
        reminder("undated", "g", std::nullopt),
    };
    const ReminderMerge::Counts counts = ReminderMerge::counts(reminders, now, berlin);
    // This morning and tonight count for today. Pressing adds what is overdue from earlier days
    // without counting anything twice: yesterday, this morning and tonight make 3.
    EXPECT_EQ(counts.today, 2);
    EXPECT_EQ(counts.pressing, 3);
    QStringList attention;
    // Overdue is a comparison of instants, so no time zone is passed. Active and escalated
    // reminders before now are returned in input order.
    for (const Reminder &r : ReminderMerge::needsAttention(reminders, now))
        attention.append(r.id);
    EXPECT_EQ(attention, (QStringList{"yesterday", "this morning"}));
}

TEST(ReminderMergeTest, LocalRecurrenceReadsTimeAndDayOfWeek)
{
    using R = ReminderMerge::LocalRecurrence;
    struct Row
    {
        const char *expr;
        std::optional<R> recurrence;
    };
    // Cron counts Sunday as 0 but the result counts it as 1, so each day moves up by one: 0 gives
    // 1, 6 gives 7, and 1-5 gives 2 to 6. An empty day list means daily. Day 7, day names, lists,
    // ranges other than 1-5, steps, and any field count but five give no value.
    const std::vector<Row> rows{
        {"30 7 * * 1-5", R{7, 30, "weekdays", {2, 3, 4, 5, 6}}},
        {"0 9 * * 0", R{9, 0, "weekly", {1}}},
        {"0 9 * * 6", R{9, 0, "weekly", {7}}},
        {"0 9 * * +3", R{9, 0, "weekly", {4}}},
        {"0 9 * * *", R{9, 0, "daily", {}}},
        {"0 9 15 * *", R{9, 0, "daily", {}}},
        {"0  9 * *  *", R{9, 0, "daily", {}}},
        {"0 9 * * 7", std::nullopt},
        {"0 9 * *", std::nullopt},
        {"0 9 * * * *", std::nullopt},
        {"*/15 9 * * *", std::nullopt},
        {"0 24 * * *", std::nullopt},
        {"60 9 * * *", std::nullopt},
        {"0 9 * * MON", std::nullopt},
        {"0 9 * * 1,3", std::nullopt},
        {"0 9 * * 1-4", std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.expr);
        EXPECT_EQ(ReminderMerge::localRecurrence(QString::fromUtf8(row.expr)), row.recurrence);
    }
}
