/*
 * Checks when a notification is next due and how the stored schedule survives being written and
 * read. NotificationSchedulePolicy::nextFire turns a wall-clock time and a zone into a moment,
 * dueAt applies it to one entry, and NotificationScheduleCoding converts a list of entries to
 * bytes and back. The moments are fixed texts and the zones are named, so no result depends on the
 * clock or the zone of the machine.
 */
#include "core/Actions/Appliers/NotificationSchedule.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

QDateTime utc(const char *text)
{
    // The texts passed in end in Z. Without it Qt would read them as local time, and the expected
    // moments would shift with the machine's zone.
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

TEST(NotificationScheduleTest, NextFireTimes)
{
    const QTimeZone berlin("Europe/Berlin");
    const QTimeZone newYork("America/New_York");
    const QTimeZone auckland("Pacific/Auckland");
    // The zones come from the time zone data available to Qt. If one is absent the rows using it
    // mean nothing, so the test stops here.
    ASSERT_TRUE(berlin.isValid() && newYork.isValid() && auckland.isValid());
    struct Row
    {
        const char *name;
        // Hour, minute and an optional weekday; with two values the time repeats daily. Weekdays
        // count from Sunday as 1 to Saturday as 7, unlike QDate::dayOfWeek, where Monday is 1.
        RepeatingNotificationTime time;
        // An exclusive bound: a fire time equal to it is passed over for the next one.
        const char *after;
        QTimeZone zone;
        // No value means that the time is out of range and never fires.
        std::optional<const char *> expected;
    };
    // Berlin is one hour ahead of UTC in winter, so 09:30 is 08:30Z, and two in summer, so 09:00
    // is 07:00Z. The search must start from the local date: 18:30Z on 15 January is already 07:30
    // on the 16th in Auckland, and 08:00 there is 19:00Z. On 25 October 02:30 comes at 00:30Z and
    // again at 01:30Z; just the first counts, so a search from 01:00Z lands on the 26th.
    const std::vector<Row> rows{
        {"later today", {9, 30}, "2026-01-15T07:00:00Z", berlin, "2026-01-15T08:30:00Z"},
        {"exactly at the time is not after it", {9, 30}, "2026-01-15T08:30:00Z", berlin, "2026-01-16T08:30:00Z"},
        {"already passed today", {9, 30}, "2026-01-15T09:00:00Z", berlin, "2026-01-16T08:30:00Z"},
        {"midnight", {0, 0}, "2026-01-15T22:59:59Z", berlin, "2026-01-15T23:00:00Z"},
        {"local date ahead of UTC", {8, 0}, "2026-01-15T18:30:00Z", auckland, "2026-01-15T19:00:00Z"},
        {"weekday: Sunday is 1", {10, 0, 1}, "2026-01-15T12:00:00Z", berlin, "2026-01-18T09:00:00Z"},
        {"weekday: Saturday is 7", {10, 0, 7}, "2026-01-15T12:00:00Z", berlin, "2026-01-17T09:00:00Z"},
        {"weekday: today, later", {10, 0, 5}, "2026-01-15T08:00:00Z", berlin, "2026-01-15T09:00:00Z"},
        {"weekday: today, passed", {10, 0, 5}, "2026-01-15T10:00:00Z", berlin, "2026-01-22T09:00:00Z"},
        {"summer offset", {9, 0}, "2026-07-01T00:00:00Z", berlin, "2026-07-01T07:00:00Z"},
        // 29 March 2026: Berlin skips 02:00-03:00.
        {"skipped time fires as the gap ends", {2, 30}, "2026-03-28T12:00:00Z", berlin, "2026-03-29T01:00:00Z"},
        {"skipped hour start", {2, 0}, "2026-03-28T12:00:00Z", berlin, "2026-03-29T01:00:00Z"},
        {"after the gap, the next day", {2, 30}, "2026-03-29T01:00:00Z", berlin, "2026-03-30T00:30:00Z"},
        {"just after the gap", {3, 0}, "2026-03-28T12:00:00Z", berlin, "2026-03-29T01:00:00Z"},
        // 25 October 2026: Berlin passes 02:00-03:00 twice.
        {"doubled time: first pass", {2, 30}, "2026-10-24T12:00:00Z", berlin, "2026-10-25T00:30:00Z"},
        {"doubled time: second pass skipped", {2, 30}, "2026-10-25T00:30:00Z", berlin, "2026-10-26T01:30:00Z"},
        {"doubled time: between the passes", {2, 30}, "2026-10-25T01:00:00Z", berlin, "2026-10-26T01:30:00Z"},
        // 8 March 2026: New York skips 02:00-03:00; a weekly Sunday 02:15 lands at 03:00.
        {"weekly in a gap", {2, 15, 1}, "2026-03-05T00:00:00Z", newYork, "2026-03-08T07:00:00Z"},
        {"hour out of range", {24, 0}, "2026-01-15T00:00:00Z", berlin, std::nullopt},
        {"minute out of range", {9, 60}, "2026-01-15T00:00:00Z", berlin, std::nullopt},
        {"weekday out of range", {9, 0, 8}, "2026-01-15T00:00:00Z", berlin, std::nullopt},
        {"weekday zero", {9, 0, 0}, "2026-01-15T00:00:00Z", berlin, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<QDateTime> next = NotificationSchedulePolicy::nextFire(row.time, utc(row.after), row.zone);
        if (!row.expected) {
            EXPECT_FALSE(next.has_value());
            continue;
        }
        ASSERT_TRUE(next.has_value());
        // Comparing texts makes a failure readable; this format carries whole seconds.
        EXPECT_EQ(next->toUTC().toString(Qt::ISODate), utc(*row.expected).toString(Qt::ISODate));
    }
}

// The search starts from the last delivery, or from the time of adding while nothing has been
// delivered. Added at 13:00 Berlin time on the 10th, a 09:00 request is first due on the 11th at
// 08:00Z.
TEST(NotificationScheduleTest, RepeatingRequestsAreDueAfterTheirLastDelivery)
{
    const QTimeZone zone("Europe/Berlin");
    ScheduledNotification entry{{QStringLiteral("r"), {}, {}, true, {}, RepeatingNotificationTime{9, 0}},
                                utc("2026-01-10T12:00:00Z"),
                                std::nullopt};
    EXPECT_EQ(NotificationSchedulePolicy::dueAt(entry, zone), utc("2026-01-11T08:00:00Z"));
    // Days missed while closed: the first occurrence after the last shown one is due, once.
    entry.lastDelivered = utc("2026-01-14T08:00:05Z");
    EXPECT_EQ(NotificationSchedulePolicy::dueAt(entry, zone), utc("2026-01-15T08:00:00Z"));
    // A trigger that is a single moment is due at that moment, with the earlier delivery left in
    // place and without effect here.
    entry.request.trigger = utc("2026-02-01T10:00:00Z");
    EXPECT_EQ(NotificationSchedulePolicy::dueAt(entry, zone), utc("2026-02-01T10:00:00Z"));
}

TEST(NotificationScheduleTest, ScheduleFileRoundTripsAndDropsDamagedEntries)
{
    // The two entries cover both kinds of trigger, and the 250 milliseconds in the first must
    // survive the trip as well.
    const QList<ScheduledNotification> entries{
        {{QStringLiteral("once"),
          QStringLiteral("Reminder"),
          QStringLiteral("Call Mo"),
          true,
          {{QStringLiteral("quillstead.kind"), QStringLiteral("reminder")}},
          utc("2026-01-15T10:00:00.250Z")},
         utc("2026-01-15T09:00:00Z"),
         std::nullopt},
        {{QStringLiteral("weekly"), QStringLiteral("Stand-up"), {}, false, {}, RepeatingNotificationTime{8, 45, 2}},
         utc("2026-01-01T00:00:00Z"),
         utc("2026-01-12T07:45:00Z")},
    };
    EXPECT_EQ(NotificationScheduleCoding::decode(NotificationScheduleCoding::encode(entries)), entries);

    struct Row
    {
        const char *name;
        const char *json;
        // No value means the file as a whole is refused; an empty list means it was readable but
        // no entry was usable. A damaged entry is dropped alone, so its neighbour "b" is still
        // returned.
        std::optional<QStringList> identifiers;
    };
    const std::vector<Row> rows{
        {"not JSON", "{", std::nullopt},
        {"no requests", "{}", std::nullopt},
        {"empty", R"({"requests":[]})", QStringList{}},
        {"missing identifier", R"({"requests":[{"at":"2026-01-15T10:00:00Z","addedAt":"2026-01-15T09:00:00Z"},
            {"identifier":"b","at":"2026-01-15T10:00:00Z","addedAt":"2026-01-15T09:00:00Z"}]})",
         QStringList{QStringLiteral("b")}},
        {"bad moment", R"({"requests":[{"identifier":"a","at":"soon","addedAt":"2026-01-15T09:00:00Z"}]})",
         QStringList{}},
        {"no trigger", R"({"requests":[{"identifier":"a","addedAt":"2026-01-15T09:00:00Z"}]})", QStringList{}},
        {"hour out of range",
         R"({"requests":[{"identifier":"a","hour":25,"minute":0,"addedAt":"2026-01-15T09:00:00Z"}]})", QStringList{}},
        {"fractional minute",
         R"({"requests":[{"identifier":"a","hour":5,"minute":0.5,"addedAt":"2026-01-15T09:00:00Z"}]})", QStringList{}},
        {"weekday as text",
         R"({"requests":[{"identifier":"a","hour":5,"minute":0,"weekday":"1","addedAt":"2026-01-15T09:00:00Z"}]})",
         QStringList{}},
        {"no adding time", R"({"requests":[{"identifier":"a","hour":5,"minute":0}]})", QStringList{}},
        {"duplicate identifier keeps the later", R"({"requests":[
            {"identifier":"a","at":"2026-01-15T10:00:00Z","addedAt":"2026-01-15T09:00:00Z"},
            {"identifier":"a","hour":5,"minute":0,"addedAt":"2026-01-15T09:00:00Z"}]})",
         QStringList{QStringLiteral("a")}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto decoded = NotificationScheduleCoding::decode(QByteArray(row.json));
        // Stops on a mismatch, because the expected list is dereferenced below whenever decoding
        // succeeded.
        ASSERT_EQ(decoded.has_value(), row.identifiers.has_value());
        if (!decoded)
            continue;
        QStringList identifiers;
        for (const ScheduledNotification &entry : *decoded)
            identifiers.append(entry.request.identifier);
        EXPECT_EQ(identifiers, *row.identifiers);
    }
    // Relies on the duplicate row being the last in the table, so new rows belong before it. Both
    // of its entries are named "a", and the identifier can't tell which one was kept; the trigger
    // can, since the first holds a moment and the second a repeating time.
    const auto duplicate = NotificationScheduleCoding::decode(QByteArray(rows.back().json));
    ASSERT_TRUE(duplicate && duplicate->size() == 1);
    EXPECT_TRUE(std::holds_alternative<RepeatingNotificationTime>(duplicate->front().request.trigger));
}

} // namespace
