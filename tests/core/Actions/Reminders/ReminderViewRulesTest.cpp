/*
 * Checks the rules that turn stored reminders and pending notifications into what a view shows:
 * filtered lists, day groups, row texts, cron strings, caveats and scheduled items. The clock, the
 * zone and the locale are passed in wherever a rule needs them, so the expected days and times
 * hold on a machine set to another zone or language. Small helpers build UTC instants and minimal
 * reminders, and lists are reduced to their ids so that one comparison checks both membership and
 * order.
 */
#include "core/Actions/Reminders/ReminderViewRules.h"

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::Reminders;
namespace Rules = quillstead::ReminderViewRules;

namespace {

// An offset from UTC is what gives the day and hour checks their force. The test instants are held
// in UTC, so 09:05 in Berlin is stored as 08:05, and a rule that skipped the conversion would show
// the wrong hour.
const QTimeZone berlin("Europe/Berlin");
const QLocale english(QLocale::English, QLocale::UnitedStates);

// Turns ISO text into a UTC instant, for example 10:00+01:00 into 09:00 UTC. Keep the offset in
// the text: without one Qt reads the time as local to the machine, and the expected values would
// shift with it.
QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

// Wednesday 16 December 2026, 10:00 in Berlin.
const QDateTime now = at("2026-12-16T10:00:00+01:00");

// The id doubles as the title, so a test has one name to give. Passing std::nullopt as the fire
// date makes an undated reminder.
Reminder reminder(const QString &id, std::optional<QDateTime> fire, Status status = Status::active)
{
    Reminder r;
    r.id = id;
    r.title = id;
    r.fireDate = fire;
    r.status = status;
    r.channel = Channel::push;
    return r;
}

QStringList ids(const QList<Reminder> &reminders)
{
    QStringList out;
    for (const Reminder &r : reminders)
        out.append(r.id);
    return out;
}

} // namespace

TEST(ReminderViewRules, FilterListsKeepTheStoresOrder)
{
    // The entries sit on the filters' edges around 10:00 on the 16th: later-today falls at 11:00
    // the same day, at-horizon at exactly 10:00 on the 23rd, and past-horizon one second after
    // that. The completed one fires a minute from now, so only its status can keep it out of
    // today.
    const QList<Reminder> reminders{
        reminder(QStringLiteral("yesterday-overdue"), now.addDays(-1)),
        reminder(QStringLiteral("hour-ago"), now.addSecs(-3600)),
        reminder(QStringLiteral("snoozed-passed"), now.addSecs(-60), Status::snoozed),
        reminder(QStringLiteral("later-today"), now.addSecs(3600)),
        reminder(QStringLiteral("tomorrow"), now.addDays(1)),
        reminder(QStringLiteral("at-horizon"), now.addDays(7)),
        reminder(QStringLiteral("past-horizon"), now.addDays(7).addSecs(1)),
        reminder(QStringLiteral("done"), now.addSecs(60), Status::completed),
        reminder(QStringLiteral("undated"), std::nullopt),
    };
    // Today also takes what is overdue from earlier days and a snoozed reminder whose time has
    // passed, not just dates on the 16th.
    EXPECT_EQ(ids(Rules::list(RemindersFilter::today, reminders, now, berlin)),
              (QStringList{"yesterday-overdue", "hour-ago", "snoozed-passed", "later-today"}));
    // The seven-day horizon is inclusive: exactly seven days ahead is in, one second more is out.
    // Later today is left to the today filter, so the two lists don't overlap here.
    EXPECT_EQ(ids(Rules::list(RemindersFilter::upcoming, reminders, now, berlin)),
              (QStringList{"tomorrow", "at-horizon"}));
    // Beyond the horizon and undated reminders appear under no narrower filter in this list, so
    // all is where they can be found. Completed ones stay out even here.
    EXPECT_EQ(ids(Rules::list(RemindersFilter::all, reminders, now, berlin)),
              (QStringList{"yesterday-overdue", "hour-ago", "snoozed-passed", "later-today", "tomorrow", "at-horizon",
                           "past-horizon", "undated"}));
    EXPECT_EQ(ids(Rules::list(RemindersFilter::done, reminders, now, berlin)), (QStringList{"done"}));
    // Nine reminders less the completed one. Snoozed and undated ones count as active.
    EXPECT_EQ(Rules::activeCount(reminders), 8);
}

TEST(ReminderViewRules, TodayDropsWhatTheStripShowsOtherFiltersKeepIt)
{
    const QList<Reminder> reminders{reminder(QStringLiteral("overdue"), now.addSecs(-3600)),
                                    reminder(QStringLiteral("later"), now.addSecs(3600))};
    // The strip holds the overdue reminder, which today would otherwise list a second time.
    const QList<Reminder> strip{reminders[0]};
    EXPECT_EQ(ids(Rules::shown(RemindersFilter::today, reminders, strip, now, berlin)), (QStringList{"later"}));
    EXPECT_EQ(ids(Rules::shown(RemindersFilter::all, reminders, strip, now, berlin)),
              (QStringList{"overdue", "later"}));
}

TEST(ReminderViewRules, UpcomingGroupsByDayInFirstSeenOrder)
{
    // Two reminders share the 17th, the 18th has none, and the undated one has no day to belong
    // to. That gives two groups: no empty group for the 18th and none for the undated reminder.
    const QList<Reminder> reminders{reminder(QStringLiteral("a"), at("2026-12-17T08:00:00+01:00")),
                                    reminder(QStringLiteral("b"), at("2026-12-17T09:00:00+01:00")),
                                    reminder(QStringLiteral("c"), at("2026-12-19T08:00:00+01:00")),
                                    reminder(QStringLiteral("undated"), std::nullopt)};
    const auto groups = Rules::groupByDay(reminders, now, english, berlin);
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].first, QStringLiteral("Tomorrow"));
    EXPECT_EQ(ids(groups[0].second), (QStringList{"a", "b"}));
    // Beyond tomorrow the heading is the weekday and date. The 16th is a Wednesday, so the 19th is
    // a Saturday.
    EXPECT_EQ(groups[1].first, QStringLiteral("Saturday, Dec 19"));
}

TEST(ReminderViewRules, RowTexts)
{
    Reminder r = reminder(QStringLiteral("r"), now);
    r.kind = Kind::recurring;
    // In these rows the recurrence text joins the badge only when it is exactly "Weekdays".
    // Another letter case, or a time appended to it, falls back to the plain badge, as does having
    // no text.
    const std::pair<std::optional<QString>, QString> badges[] = {
        {QStringLiteral("Weekdays"), QStringLiteral("Recurring Weekdays")},
        {QStringLiteral("weekdays"), QStringLiteral("Recurring")},
        {QStringLiteral("Weekdays \u00B7 9:00 AM"), QStringLiteral("Recurring")},
        {std::nullopt, QStringLiteral("Recurring")},
    };
    for (const auto &[recurrence, badge] : badges) {
        r.recurrence = recurrence;
        EXPECT_EQ(Rules::typeBadgeLabel(r), badge) << qPrintable(recurrence.value_or(QStringLiteral("none")));
    }

    // 15:00 in Berlin is 14:00 UTC, so the 3:00 shows both the zone conversion and the 12-hour
    // clock of the US locale.
    const QString today = Rules::formatFire(at("2026-12-16T15:00:00+01:00"), now, english, berlin);
    EXPECT_TRUE(today.startsWith(QStringLiteral("Today \u00B7 3:00"))) << qPrintable(today);
    EXPECT_TRUE(Rules::formatFire(at("2026-12-17T09:00:00+01:00"), now, english, berlin)
                    .startsWith(QStringLiteral("Tomorrow \u00B7 ")));
    // Yesterday gets no word of its own, unlike today and tomorrow. It reads as a short weekday
    // and date.
    EXPECT_EQ(Rules::formatFire(at("2026-12-15T09:05:00+01:00"), now, english, berlin),
              QStringLiteral("Tue Dec 15 \u00B7 9:05 AM"));

    // Known channels map to fixed labels, with sms and text sharing one. An unknown channel is
    // shown with each word capitalised, so "SLACK dm" becomes "Slack Dm", and an empty one stays
    // empty.
    const std::pair<QString, QString> channels[] = {
        {QStringLiteral("push"), QStringLiteral("Notification")},
        {QStringLiteral("imessage"), QStringLiteral("iMessage")},
        {QStringLiteral("sms"), QStringLiteral("Text")},
        {QStringLiteral("text"), QStringLiteral("Text")},
        {QStringLiteral("calendar"), QStringLiteral("Calendar")},
        {QStringLiteral("apple_reminders"), QStringLiteral("Reminders list")},
        {QStringLiteral("SLACK dm"), QStringLiteral("Slack Dm")},
        {QString(), QString()},
    };
    for (const auto &[channel, label] : channels)
        EXPECT_EQ(Rules::channelLabel(channel), label) << qPrintable(channel);
    // Where else a reminder was found reads as words, never as the stored source names.
    const std::pair<QString, QString> sources[] = {
        {QStringLiteral("apple"), QStringLiteral("Reminders list")},
        {QStringLiteral("push"), QStringLiteral("Notification")},
        {QStringLiteral("imessage"), QStringLiteral("iMessage")},
    };
    // The reminders list is called "apple" as a source but "apple_reminders" as a channel. Both
    // names lead to the same label.
    for (const auto &[source, label] : sources)
        EXPECT_EQ(Rules::sourceLabel(source), label) << qPrintable(source);
    EXPECT_EQ(Rules::channelGlyph(QStringLiteral("sms")), QStringLiteral("bubble.left.fill"));
    EXPECT_EQ(Rules::channelGlyph(QStringLiteral("apple_reminders")), QStringLiteral("bell"));
    EXPECT_EQ(Rules::channelGlyph(QString()), QStringLiteral("bell"));

    // Both reminders are a minute past their time, so completion alone stops the second from being
    // overdue.
    EXPECT_TRUE(Rules::isOverdue(reminder(QStringLiteral("o"), now.addSecs(-60)), now));
    EXPECT_FALSE(Rules::isOverdue(reminder(QStringLiteral("c"), now.addSecs(-60), Status::completed), now));
}

TEST(ReminderViewRules, CronOfEachRepeatChoice)
{
    struct Row
    {
        const char *name;
        Rules::Recurrence recurrence;
        QDateTime seed;
        std::optional<QString> cron;
    };
    const QDateTime wednesday = at("2026-12-16T09:05:00+01:00");
    // Minute and hour come from the seed's time in the given zone: the seed for midnight is 23:00
    // UTC on the 15th, yet must give "0 0". Sunday is 0 in the weekday field, while Qt numbers it
    // 7, so the number can't be copied straight across.
    const Row rows[] = {
        {"one-time", Rules::Recurrence::none, wednesday, std::nullopt},
        {"daily", Rules::Recurrence::daily, wednesday, QStringLiteral("5 9 * * *")},
        {"weekdays", Rules::Recurrence::weekdays, wednesday, QStringLiteral("5 9 * * 1-5")},
        {"weekly on Wednesday", Rules::Recurrence::weekly, wednesday, QStringLiteral("5 9 * * 3")},
        {"weekly on Sunday", Rules::Recurrence::weekly, at("2026-12-20T18:30:00+01:00"), QStringLiteral("30 18 * * 0")},
        {"midnight", Rules::Recurrence::daily, at("2026-12-16T00:00:00+01:00"), QStringLiteral("0 0 * * *")},
    };
    for (const Row &row : rows)
        EXPECT_EQ(Rules::cron(row.recurrence, row.seed, berlin), row.cron) << row.name;
    EXPECT_EQ(Rules::createCron(Channel::appleReminders, Rules::Recurrence::daily, wednesday, berlin), std::nullopt)
        << "this computer's reminders list takes one-time items only";
    EXPECT_EQ(Rules::createCron(Channel::calendar, Rules::Recurrence::daily, wednesday, berlin),
              QStringLiteral("5 9 * * *"));
    // Matching is case-sensitive, and unknown text gives no value instead of Recurrence::none, so
    // a caller can tell an unreadable choice from a one-time one.
    EXPECT_EQ(Rules::recurrenceFromRaw(QStringLiteral("weekly")), Rules::Recurrence::weekly);
    EXPECT_EQ(Rules::recurrenceFromRaw(QStringLiteral("Weekly")), std::nullopt);
}

TEST(ReminderViewRules, CaveatFollowsChannelAndRepeat)
{
    // Only the presence of a caveat and the difference between its two forms are checked, so
    // rewording one doesn't break the test. The assertion must come before the dereferences, which
    // need both values to be set.
    for (const QString &channel : {Channel::appleReminders, Channel::push, Channel::imessage}) {
        const std::optional<QString> once = Rules::channelCaveat(channel, Rules::Recurrence::none);
        const std::optional<QString> daily = Rules::channelCaveat(channel, Rules::Recurrence::daily);
        ASSERT_TRUE(once && daily) << qPrintable(channel);
        EXPECT_NE(*once, *daily) << qPrintable(channel);
    }
    EXPECT_EQ(Rules::channelCaveat(Channel::calendar, Rules::Recurrence::daily), std::nullopt);
    EXPECT_EQ(Rules::channelCaveat(QStringLiteral("slack"), Rules::Recurrence::none), std::nullopt);
}

TEST(ReminderViewRules, ScheduledItemsAreRemindersSoonestFirst)
{
    // The trigger is either a single instant or a repeating time of day. The body is derived from
    // the id, so a later check can tell which request a fallback text came from.
    const auto request = [](const char *id, QMap<QString, QString> info, LocalNotificationTrigger trigger) {
        LocalNotificationRequest r;
        r.identifier = QString::fromLatin1(id);
        r.body = QStringLiteral("body of ") + r.identifier;
        r.userInfo = std::move(info);
        r.trigger = std::move(trigger);
        return r;
    };
    const QMap<QString, QString> marked{{NotificationKeys::kind, NotificationKeys::kindReminder}};
    QMap<QString, QString> full = marked;
    full.insert(NotificationKeys::channel, QStringLiteral("imessage"));
    full.insert(NotificationKeys::body, QStringLiteral("Stretch"));
    // The requests are deliberately out of time order, and the one of another kind is due soonest,
    // so it would come first if it weren't filtered out.
    const QList<LocalNotificationRequest> requests{
        request("other-kind", {{NotificationKeys::kind, QStringLiteral("catchup")}}, now.addSecs(60)),
        request("passed", marked, now.addSecs(-60)),
        request("later", full, now.addDays(2)),
        request("repeating", marked, RepeatingNotificationTime{7, 30, std::nullopt}),
        request("soon", marked, now.addSecs(600)),
        request("also-passed", marked, now.addSecs(-120)),
    };
    const QList<Rules::ScheduledItem> items = Rules::scheduledItems(requests, now, berlin);
    QStringList order;
    for (const auto &item : items)
        order.append(item.id);
    // Soon is due in ten minutes, repeating at 07:30 tomorrow and later in two days. The passed
    // ones count as undated and keep their request order: sorting them by time would put
    // also-passed, a minute earlier, before passed.
    EXPECT_EQ(order, (QStringList{"soon", "repeating", "later", "passed", "also-passed"}))
        << "undated ones last, in the centre's order";
    // It is 10:00, so today's 07:30 is gone and the next firing is tomorrow's.
    EXPECT_EQ(items[1].fireDate, at("2026-12-17T07:30:00+01:00"));
    EXPECT_EQ(items[0].channel, QStringLiteral("push")) << "no channel reads as push";
    EXPECT_EQ(items[0].body, QStringLiteral("body of soon")) << "no text key reads the notification's body";
    EXPECT_EQ(items[2].channel, QStringLiteral("imessage"));
    EXPECT_EQ(items[2].body, QStringLiteral("Stretch"));
}
