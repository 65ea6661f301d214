/*
 * Checks how EventKitMapping turns local events and reminders into content hashes and JSON
 * objects, and two yes-or-no rules beside them. The hash and JSON tests start from items with few
 * fields set, change a field and look at what follows in the output. Expected hashes are rebuilt
 * by hand from the joined text, so the field order and the separators are fixed here as well.
 */
#include "core/Services/LocalSources/EventKitMapping.h"

#include <gtest/gtest.h>

namespace quillstead {
namespace {

using namespace EventKitMapping;

// Values are given by position, so they follow the order of the struct's fields. The four
// optionals at the end are unset, which lets a test set one to an empty string and compare the two
// cases.
LocalCalendarEvent bareEvent()
{
    return {QStringLiteral("E1|2025-03-14T08:30:00Z"),
            QStringLiteral("Standup"),
            QStringLiteral("2025-03-14T08:30:00Z"),
            QStringLiteral("2025-03-14T09:00:00Z"),
            false,
            std::nullopt,
            std::nullopt,
            std::nullopt,
            std::nullopt};
}

TEST(EventKitMapping, HashesJoinFieldsWithUnitSeparatorsAndLeaveTheIdOut)
{
    const QString sep(QChar(0x1f));
    LocalCalendarEvent event = bareEvent();
    // Eight fields are joined by seven separators: title, start, end, "0" for not all-day, then
    // four empty ones. An unset field still keeps its separator, so a text moved from one field to
    // its neighbour gives another hash.
    EXPECT_EQ(eventContentHash(event),
              sha256Hex(QStringLiteral("Standup") + sep + event.start + sep + event.end + sep + QStringLiteral("0")
                        + sep + sep + sep + sep));
    LocalCalendarEvent blanks = event;
    // Empty strings must hash like unset fields, and the new id must not count, or the same event
    // would look changed.
    blanks.location = blanks.calendarName = blanks.sourceAccount = blanks.notes = QString();
    blanks.id = QStringLiteral("other");
    EXPECT_EQ(eventContentHash(blanks), eventContentHash(event));
    blanks.allDay = true;
    EXPECT_NE(eventContentHash(blanks), eventContentHash(event));

    const LocalReminderItem reminder{QStringLiteral("R"), QStringLiteral("Milk"), std::nullopt, true,
                                     std::nullopt,        std::nullopt,           std::nullopt};
    EXPECT_EQ(reminderContentHash(reminder),
              sha256Hex(QStringLiteral("Milk") + sep + sep + QStringLiteral("1") + sep + sep + sep));
    EXPECT_EQ(sha256Hex(QString()), QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
}

TEST(EventKitMapping, WireObjectsWriteOptionalKeysOnlyWhenTheyHoldSomething)
{
    LocalCalendarEvent event = bareEvent();
    // One field is empty and calendarName is unset; both must leave their key out.
    event.location = QString();
    event.notes = QStringLiteral("Bring notes");
    const QJsonObject eventObject = eventWire(event, QString());
    EXPECT_FALSE(eventObject.contains(QStringLiteral("location")));
    EXPECT_FALSE(eventObject.contains(QStringLiteral("calendar_name")));
    EXPECT_EQ(eventObject.value(QStringLiteral("description")), QStringLiteral("Bring notes"));
    // The hash follows another rule: an empty one is still written, and only std::nullopt drops
    // the key.
    EXPECT_EQ(eventObject.value(QStringLiteral("content_hash")), QString());
    EXPECT_TRUE(eventObject.value(QStringLiteral("all_day")).isBool());
    EXPECT_FALSE(eventWire(event, std::nullopt).contains(QStringLiteral("content_hash")));

    LocalReminderItem reminder{QStringLiteral("R"), QStringLiteral("Milk"), QString(), false,
                               std::nullopt,        std::nullopt,           5};
    QJsonObject reminderObject = reminderWire(reminder, QStringLiteral("h"));
    EXPECT_EQ(reminderObject.value(QStringLiteral("priority")).toInt(-1), 5);
    EXPECT_FALSE(reminderObject.contains(QStringLiteral("due")));
    reminder.priority.reset();
    EXPECT_FALSE(reminderWire(reminder, std::nullopt).contains(QStringLiteral("priority")));
}

TEST(EventKitMapping, GoogleSourcesAndTheSnoozeRule)
{
    struct Source
    {
        std::optional<QString> title;
        bool google;
    };
    // The Gmail address matches whatever its case; empty and unset titles are not Google.
    for (const Source &row : std::vector<Source>{{QStringLiteral("Google"), true},
                                                 {QStringLiteral("ann.lee@GMAIL.com"), true},
                                                 {QStringLiteral("On this computer"), false},
                                                 {QString(), false},
                                                 {std::nullopt, false}})
        EXPECT_EQ(isGoogleSourceTitle(row.title), row.google) << qPrintable(row.title.value_or(QStringLiteral("none")));

    const QDateTime fire(QDate(2026, 1, 15), QTime(9, 0), Qt::UTC);
    struct Snooze
    {
        const char *name;
        bool snoozed;
        std::optional<QDateTime> fire;
        std::optional<QDateTime> due;
        bool survives;
    };
    // The gap counts in both directions and must stay under 60 s: 59.9 s passes, exactly 60 s does
    // not.
    const std::vector<Snooze> rows = {
        {"59.9 s later", true, fire, fire.addMSecs(59'900), true},
        {"59.9 s earlier", true, fire, fire.addMSecs(-59'900), true},
        {"exactly 60 s", true, fire, fire.addSecs(60), false},
        {"no fire time", true, std::nullopt, fire, false},
        {"no due", true, fire, std::nullopt, false},
        {"not snoozed", false, fire, fire, false},
    };
    for (const Snooze &row : rows)
        EXPECT_EQ(snoozedStatusSurvives(row.snoozed, row.fire, row.due), row.survives) << row.name;
}

} // namespace
} // namespace quillstead
