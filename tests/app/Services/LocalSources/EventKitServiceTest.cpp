/*
 * Checks the service that stands between the application and a calendar store: access rules,
 * reading of times, wording of errors, and which collections may be used. Most tests keep a
 * pointer to the in-memory store inside the service, set its access, failures or contents, call
 * the service, and then look at what the store received. Errors are compared as a pair of kind and
 * exact text. The last test uses the default service and looks for a real file on disk.
 */
#include "app/Services/LocalSources/EventKitService.h"

#include "platform/Calendar/ICalendarFileStore.h"
#include "platform/Calendar/InMemoryCalendarStore.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"

#include <QDir>

#include <gtest/gtest.h>

namespace quillstead {
namespace {

using Kind = EventKitService::EventKitError::Kind;

class EventKitServiceTest : public ::testing::Test
{
protected:
    // The service owns the store; this pointer just lets tests reach into it. It must be declared
    // before service, because members are initialised in that order and service takes the pointer
    // over.
    InMemoryCalendarStore *store = new InMemoryCalendarStore;
    EventKitService service{std::unique_ptr<CalendarStore>(store)};

    // The error a call throws; fails the test when it throws none or another.
    template <typename Call>
    static std::optional<std::pair<Kind, QString>> eventKitError(Call call)
    {
        // Catches the service's own error type alone. Any other exception passes through and ends
        // the test as a failure.
        try {
            call();
        } catch (const EventKitService::EventKitError &error) {
            return std::pair(error.kind(), error.message());
        }
        // The call returned normally. Tests that expect an error then fail in their comparison,
        // while EventTimes expects this value for its readable rows.
        return std::nullopt;
    }
};

TEST_F(EventKitServiceTest, AccessFollowsTheStoreAndNothingIsSavedWithoutIt)
{
    EXPECT_TRUE(service.ensureEventsAccess());
    store->eventsAccess = CalendarAuthorization::denied;
    // Write-only access is not enough for the service, though authorizationStatus still reports it
    // as it is.
    store->remindersAccess = CalendarAuthorization::writeOnly;
    EXPECT_FALSE(service.ensureEventsAccess());
    EXPECT_FALSE(service.ensureRemindersAccess());
    EXPECT_EQ(service.authorizationStatus(CalendarEntity::reminder), CalendarAuthorization::writeOnly);

    // A readable time, so the errors below can come from the missing access and not from parsing.
    const QString at = QStringLiteral("2026-05-20T14:00:00-07:00");
    EXPECT_EQ(eventKitError([&] { service.createEvent(QStringLiteral("x"), at, at, std::nullopt, std::nullopt); }),
              std::pair(Kind::accessDenied, QStringLiteral("Calendar access not granted.")));
    EXPECT_EQ(eventKitError([&] { service.createReminder(QStringLiteral("x"), at, std::nullopt); }),
              std::pair(Kind::accessDenied, QStringLiteral("Reminders access not granted.")));
    EXPECT_TRUE(store->events.isEmpty());
    EXPECT_TRUE(store->created.isEmpty());
}

TEST_F(EventKitServiceTest, EventTimes)
{
    // A row without storedStart must be refused and must store nothing; the others must store
    // exactly that start.
    struct Row
    {
        const char *name;
        QString start;
        QString end;
        std::optional<QDateTime> storedStart; // none: refused as unreadable
    };
    // 14:00 at seven hours behind UTC is 21:00 UTC. The start times are compared as instants, so
    // the offset they were written with does not matter.
    const QDateTime twoPmPacific(QDate(2026, 5, 20), QTime(21, 0), Qt::UTC);
    const std::vector<Row> rows{
        {"offset", QStringLiteral("2026-05-20T14:00:00-07:00"), QStringLiteral("2026-05-20T15:00:00-07:00"),
         twoPmPacific},
        {"fraction", QStringLiteral("2026-05-20T14:00:00.250-07:00"), QStringLiteral("2026-05-20T22:00:00Z"),
         twoPmPacific.addMSecs(250)},
        {"start without zone", QStringLiteral("2026-05-20T14:00:00"), QStringLiteral("2026-05-20T22:00:00Z"),
         std::nullopt},
        {"end without seconds", QStringLiteral("2026-05-20T21:00:00Z"), QStringLiteral("2026-05-20T22:00Z"),
         std::nullopt},
        {"empty end", QStringLiteral("2026-05-20T21:00:00Z"), QString(), std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Emptied for each row, so that the size and the first event below belong to this row
        // alone.
        store->events.clear();
        const auto error = eventKitError([&] {
            service.createEvent(QStringLiteral("Dentist"), row.start, row.end, QStringLiteral("notes"), std::nullopt);
        });
        // A time without a zone, without seconds or empty is refused, whether it is the start or
        // the end, and both cases share one message.
        if (!row.storedStart) {
            EXPECT_EQ(error, std::pair(Kind::badInput, QStringLiteral("Couldn't parse the event time.")));
            EXPECT_TRUE(store->events.isEmpty());
            continue;
        }
        EXPECT_EQ(error, std::nullopt);
        ASSERT_EQ(store->events.size(), 1);
        EXPECT_EQ(store->events.front().start, *row.storedStart);
        EXPECT_EQ(store->events.front().title, QStringLiteral("Dentist"));
        EXPECT_EQ(store->events.front().notes, QStringLiteral("notes"));
        EXPECT_EQ(store->events.front().location, std::nullopt);
    }
}

TEST_F(EventKitServiceTest, StoreFailures)
{
    const QString at = QStringLiteral("2026-05-20T14:00:00Z");
    // The store's lack of a writable collection is turned into accessDenied, worded differently
    // for events and reminders. The store's own detail, "/x", does not appear in either text.
    store->nextFailure = CalendarStoreError(CalendarStoreError::Kind::noWritableCollection, QStringLiteral("/x"));
    EXPECT_EQ(eventKitError([&] { service.createEvent(QStringLiteral("x"), at, at, std::nullopt, std::nullopt); }),
              std::pair(Kind::accessDenied, QStringLiteral("No writable calendar found on this computer.")));
    store->nextFailure = CalendarStoreError(CalendarStoreError::Kind::noWritableCollection, QStringLiteral("/x"));
    EXPECT_EQ(eventKitError([&] { service.createReminder(QStringLiteral("x"), std::nullopt, std::nullopt); }),
              std::pair(Kind::accessDenied, QStringLiteral("No writable reminders list found on this computer.")));

    // A failed write is not the service's own error: the caller words it.
    store->nextFailure = CalendarStoreError(CalendarStoreError::Kind::writeFailed, QStringLiteral("cannot write"));
    // Written out because eventKitError does not catch the store's error type.
    try {
        service.createEvent(QStringLiteral("x"), at, at, std::nullopt, std::nullopt);
        // Reached when createEvent returns without throwing, which must fail the test.
        FAIL() << "no error";
    } catch (const CalendarStoreError &error) {
        EXPECT_EQ(error.text(), QStringLiteral("cannot write"));
    }
}

TEST_F(EventKitServiceTest, ReminderDueTimes)
{
    const QDateTime instant(QDate(2026, 3, 8), QTime(7, 5, 30), Qt::UTC);
    // The expected parts are worked out from local time, so the test holds in whichever time zone
    // it runs.
    const QDateTime local = instant.toLocalTime();
    struct Row
    {
        const char *name;
        std::optional<QString> due;
        std::optional<DueComponents> stored;
        // Needed beside stored, because an empty stored already means a reminder saved without a
        // due time.
        bool refused = false;
    };
    // A blank text counts as no due time, while unreadable text is an error. 08:05:30.5 at +01:00
    // is 07:05:30.5 UTC, the same minute as the row before it, so both rows store the same parts
    // once the seconds are dropped.
    const std::vector<Row> rows{
        {"none", std::nullopt, std::nullopt},
        {"blank", QStringLiteral("  "), std::nullopt},
        {"this computer's wall clock, seconds dropped", QStringLiteral("2026-03-08T07:05:30Z"),
         DueComponents{local.date().year(), local.date().month(), local.date().day(), local.time().hour(),
                       local.time().minute()}},
        {"fraction", QStringLiteral("2026-03-08T08:05:30.5+01:00"),
         DueComponents{local.date().year(), local.date().month(), local.date().day(), local.time().hour(),
                       local.time().minute()}},
        {"unreadable", QStringLiteral("tomorrow at 9"), std::nullopt, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        store->created.clear();
        const auto error = eventKitError(
            [&] { service.createReminder(QStringLiteral("Plants"), row.due, QStringLiteral("ferns")); });
        if (row.refused) {
            EXPECT_EQ(error, std::pair(Kind::badInput, QStringLiteral("Couldn't parse the reminder time.")));
            EXPECT_TRUE(store->created.isEmpty());
            continue;
        }
        ASSERT_EQ(store->created.size(), 1);
        EXPECT_EQ(store->created.front().due, row.stored);
        EXPECT_EQ(store->created.front().notes, QStringLiteral("ferns"));
    }
}

TEST_F(EventKitServiceTest, GoogleCollectionsAreNeverReadNorChosen)
{
    const CalendarCollection google{QStringLiteral("g"), QStringLiteral("Work"), QStringLiteral("ann@gmail.com"), true};
    const CalendarCollection readOnly{QStringLiteral("r"), QStringLiteral("Holidays"), QStringLiteral("Local"), false};
    const CalendarCollection family{QStringLiteral("f"), QStringLiteral("Family"), QStringLiteral("Local"), true};
    store->calendars = {google, readOnly, family};
    // The Google calendar is writable and is the default, and still must be passed over. Holidays
    // is not writable, so Family is chosen.
    store->defaultCalendar = google;
    const QString at = QStringLiteral("2026-05-20T14:00:00Z");
    service.createEvent(QStringLiteral("x"), at, at, std::nullopt, std::nullopt);
    EXPECT_EQ(store->events.front().collection, QStringLiteral("f"));

    // With just a Google and a read-only calendar left, the service answers as if there were no
    // writable calendar at all, and the stored count stays at 1.
    store->calendars = {google, readOnly};
    EXPECT_EQ(eventKitError([&] { service.createEvent(QStringLiteral("x"), at, at, std::nullopt, std::nullopt); }),
              std::pair(Kind::accessDenied, QStringLiteral("No writable calendar found on this computer.")));
    EXPECT_EQ(store->events.size(), 1);

    // Holds the time still, so that the identifier expected below can be built from now.
    test::ScopedManualClock clock;
    const QDateTime now = clock.clock.now();
    const auto occurrence = [&](const QString &id, const CalendarCollection &in) {
        return EventOccurrence{id, std::nullopt, now, now.addSecs(1800), false, {}, {}, QString(), std::nullopt, in};
    };
    store->occurrenceList
        = {occurrence(QStringLiteral("mine"), readOnly), occurrence(QStringLiteral("theirs"), google)};
    const QList<LocalCalendarEvent> events = test::waitForTask(service.fetchEvents(1, 60));
    // A calendar that cannot be written is still read, so "mine" is returned; the Google one is
    // left out of reading too.
    ASSERT_EQ(events.size(), 1);
    // The id joins the store's identifier and the text of now, which is also this occurrence's
    // start.
    EXPECT_EQ(events.front().id, QStringLiteral("mine|") + EventKitService::isoText(now));
    EXPECT_EQ(events.front().summary, QStringLiteral("(no title)"));
    EXPECT_EQ(events.front().location, std::nullopt);
    EXPECT_EQ(events.front().calendarName, QStringLiteral("Holidays"));

    // Reading without full access gives an empty list and does not throw, unlike creating an
    // event.
    store->eventsAccess = CalendarAuthorization::writeOnly;
    EXPECT_TRUE(test::waitForTask(service.fetchEvents(1, 60)).isEmpty());
}

TEST_F(EventKitServiceTest, RemindersAreFlattenedAndEditedByIdentifier)
{
    const QString id = service.createReminder(QStringLiteral("Plants"), std::nullopt, std::nullopt);
    // Priority 0 stands for none and must be read back as an empty value.
    store->stored.front().priority = 0;
    // Puts an event into the same store, to show below that its identifier is not accepted as a
    // reminder's.
    store->occurrenceList = {EventOccurrence{QStringLiteral("an-event"),
                                             QStringLiteral("e"),
                                             {},
                                             {},
                                             false,
                                             {},
                                             {},
                                             std::nullopt,
                                             std::nullopt,
                                             store->calendars.front()}};
    const QList<LocalReminderItem> read = test::waitForTask(service.fetchReminders());
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read.front().id, id);
    EXPECT_EQ(read.front().priority, std::nullopt);
    EXPECT_EQ(read.front().listName, QStringLiteral("Reminders"));

    service.completeReminder(id);
    // An unreadable time does not stop an update: the title is changed and the due time is left
    // out. createReminder refuses the same kind of text.
    service.updateReminder(id, QStringLiteral("Water plants"), QStringLiteral("not a time"));
    ASSERT_EQ(store->changes.size(), 2);
    EXPECT_EQ(store->changes[0].second.completed, true);
    EXPECT_EQ(store->changes[1].second.title, QStringLiteral("Water plants"));
    EXPECT_EQ(store->changes[1].second.due, std::nullopt);
    service.updateReminder(id, std::nullopt, QStringLiteral("2026-03-08T07:05:30Z"));
    // The alarm keeps the full instant, including the 30 seconds that the due parts drop.
    EXPECT_EQ(store->changes[2].second.alarm, QDateTime(QDate(2026, 3, 8), QTime(7, 5, 30), Qt::UTC));

    const std::pair gone(Kind::notFound, QStringLiteral("That reminder no longer exists on this computer."));
    EXPECT_EQ(eventKitError([&] { service.completeReminder(QStringLiteral("an-event")); }), gone);
    // The first delete succeeds; the second finds nothing and reports notFound.
    service.deleteReminder(id);
    EXPECT_EQ(eventKitError([&] { service.deleteReminder(id); }), gone);
    // The reminder is already gone, yet the error is accessDenied: access is checked before the
    // identifier is looked up.
    store->remindersAccess = CalendarAuthorization::denied;
    EXPECT_EQ(eventKitError([&] { service.completeReminder(id); }),
              std::pair(Kind::accessDenied, QStringLiteral("Reminders access not granted.")));
}

TEST_F(EventKitServiceTest, OnlyAnUndecidedAccessAsksAndOnlyAGrantStartsTheMirror)
{
    int mirrors = 0;
    service.setMirrorStarter([&] { ++mirrors; });
    // Write-only is a decision already made, so the store is not asked again and requests stays at
    // 0.
    store->eventsAccess = CalendarAuthorization::writeOnly;
    EXPECT_FALSE(service.ensureEventsAccess());
    EXPECT_EQ(store->requests, 0);
    store->remindersAccess = CalendarAuthorization::notDetermined;
    store->grantOnRequest = false;
    EXPECT_FALSE(service.ensureRemindersAccess());
    EXPECT_EQ(mirrors, 0);
    // Set back to undecided, since that is the state in which the service asks.
    store->remindersAccess = CalendarAuthorization::notDetermined;
    store->grantOnRequest = true;
    EXPECT_TRUE(service.ensureRemindersAccess());
    // The second call finds access already granted, so it neither asks nor starts the mirror
    // again. That leaves two requests, one refused and one granted, and one mirror.
    EXPECT_TRUE(service.ensureRemindersAccess());
    EXPECT_EQ(store->requests, 2);
    EXPECT_EQ(mirrors, 1);

    using EventKitAccessPolicy::Standing;
    EXPECT_EQ(EventKitAccessPolicy::standing(CalendarAuthorization::fullAccess), Standing::granted);
    EXPECT_EQ(EventKitAccessPolicy::standing(CalendarAuthorization::notDetermined), Standing::ask);
    EXPECT_EQ(EventKitAccessPolicy::standing(CalendarAuthorization::writeOnly), Standing::blocked);
}

TEST(EventKitServiceDefaultTest, TheSharedServiceWritesUnderApplicationSupport)
{
    // Comes first so that the paths are in place before the default service is made, and are still
    // there when it is destroyed.
    test::ScopedAppPaths paths;
    std::unique_ptr<EventKitService> service(EventKitService::makeDefault());
    ASSERT_TRUE(service->ensureEventsAccess());
    const QString id = service->createEvent(QStringLiteral("Dentist"), QStringLiteral("2026-05-20T14:00:00-07:00"),
                                            QStringLiteral("2026-05-20T15:00:00-07:00"), std::nullopt, std::nullopt);
    // The returned id is also the file's base name, so the event can be found on disk without
    // reading the store.
    EXPECT_TRUE(QFileInfo::exists(
        QDir(AppPaths::applicationSupport())
            .filePath(QStringLiteral("Calendars/On this computer/Calendar/") + id + QStringLiteral(".ics"))));
}

} // namespace
} // namespace quillstead
