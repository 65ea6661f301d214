#include "app/Services/LocalSources/EventKitSyncUploaders.h"

#include "app/Coordinator/LocalDataMirror.h"
#include "app/Services/LocalSources/EventKitChangeObserver.h"
#include "app/Services/LocalSources/EventKitService.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Config/Defaults.h"
#include "platform/Calendar/InMemoryCalendarStore.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScopedContactsBackend.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/LocalSourcesRoutes.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace quillstead {
namespace {

using namespace std::chrono_literals;
using devbackend::LocalSourcesRoute;

QStringList keysOf(const QJsonObject &body)
{
    QStringList keys = body.keys();
    keys.sort();
    return keys;
}

class EventKitSyncUploadersTest : public ::testing::Test
{
protected:
    test::ScopedTempDefaults defaults;
    test::ScopedManualClock clock;
    test::ScopedContactsBackend backend;
    test::ScopedTokenProvider tokens;
    InMemoryCalendarStore *store = new InMemoryCalendarStore;
    EventKitService service{std::unique_ptr<CalendarStore>(store)};
    CalendarSyncUploader calendar{service};
    RemindersSyncUploader reminders{service};

    void SetUp() override
    {
        ASSERT_TRUE(backend.started);
        const QDateTime now = clock.clock.now();
        const CalendarCollection home = store->calendars.front();
        const CalendarCollection google{QStringLiteral("g"), QStringLiteral("Work"), QStringLiteral("Google"), true};
        store->calendars.append(google);
        // A weekly event's two occurrences in the window, an all-day event, and one from Google.
        store->occurrenceList = {
            {QStringLiteral("weekly"),
             QStringLiteral("Standup"),
             now.addDays(1),
             now.addDays(1).addSecs(1800),
             false,
             {},
             {},
             std::nullopt,
             std::nullopt,
             home},
            {QStringLiteral("weekly"),
             QStringLiteral("Standup"),
             now.addDays(8),
             now.addDays(8).addSecs(1800),
             false,
             {},
             {},
             std::nullopt,
             std::nullopt,
             home},
            {QStringLiteral("trip"), QStringLiteral("Trip"), now.addDays(3), now.addDays(5), true,
             now.date().addDays(3), now.date().addDays(4), std::nullopt, std::nullopt, home},
            {QStringLiteral("g1"),
             QStringLiteral("Google's"),
             now.addDays(2),
             now.addDays(2).addSecs(600),
             false,
             {},
             {},
             std::nullopt,
             std::nullopt,
             google},
        };
        for (const char *title : {"Milk", "Bread", "Call mum"})
            service.createReminder(QString::fromLatin1(title), std::nullopt, std::nullopt);
    }
    QList<QJsonObject> bodies(LocalSourcesRoute route) const
    {
        return devbackend::localSourcesSyncBodies(backend.backend, route);
    }
    void both()
    {
        test::waitForTask(calendar.sync());
        test::waitForTask(reminders.sync());
    }
};

TEST_F(EventKitSyncUploadersTest, FullOnceThenNothingThenOnlyTheChangedEvent)
{
    both();
    ASSERT_EQ(bodies(LocalSourcesRoute::calendar).size(), 1);
    ASSERT_EQ(bodies(LocalSourcesRoute::reminders).size(), 1);
    const QJsonObject first = bodies(LocalSourcesRoute::calendar).front();
    EXPECT_EQ(keysOf(first), (QStringList{QStringLiteral("full"), QStringLiteral("manifest_hash")}));
    EXPECT_EQ(first.value(u"full").toArray().size(), 3);
    EXPECT_EQ(bodies(LocalSourcesRoute::reminders).front().value(u"full").toArray().size(), 3);
    EXPECT_TRUE(devbackend::localSourcesSyncTokens(backend.backend, LocalSourcesRoute::calendar)
                    .front()
                    .startsWith(QStringLiteral("Bearer ")));
    const QString scope = AccountScope::pathSegment();
    EXPECT_EQ(Defaults::shared().string(QStringLiteral("quillstead.localcal.last_manifest_hash.") + scope),
              first.value(u"manifest_hash").toString());

    both();
    EXPECT_EQ(bodies(LocalSourcesRoute::calendar).size(), 1);
    EXPECT_EQ(bodies(LocalSourcesRoute::reminders).size(), 1);

    store->occurrenceList[2].title = QStringLiteral("Trip to Porto");
    both();
    ASSERT_EQ(bodies(LocalSourcesRoute::calendar).size(), 2);
    const QJsonObject diff = bodies(LocalSourcesRoute::calendar).back();
    EXPECT_EQ(keysOf(diff), (QStringList{QStringLiteral("manifest_hash"), QStringLiteral("modified")}));
    ASSERT_EQ(diff.value(u"modified").toArray().size(), 1);
    const QJsonObject trip = diff.value(u"modified").toArray().first().toObject();
    EXPECT_EQ(trip.value(u"summary"), QStringLiteral("Trip to Porto"));
    EXPECT_EQ(trip.value(u"all_day"), true);
    EXPECT_EQ(trip.value(u"end"), clock.clock.now().date().addDays(4).toString(Qt::ISODate));
    EXPECT_EQ(bodies(LocalSourcesRoute::reminders).size(), 1);
}

TEST_F(EventKitSyncUploadersTest, AFailedUploadRemembersNothingAndTheNextSendsTheSameBody)
{
    devbackend::failLocalSourcesSyncOnce(backend.backend, LocalSourcesRoute::reminders, 500, "database busy");
    test::waitForTask(reminders.sync());
    test::waitForTask(reminders.sync());
    const QList<QJsonObject> sent = bodies(LocalSourcesRoute::reminders);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0], sent[1]);
    test::waitForTask(reminders.sync());
    EXPECT_EQ(bodies(LocalSourcesRoute::reminders).size(), 2);
}

TEST_F(EventKitSyncUploadersTest, SkipsWithoutConfigurationOrFullAccess)
{
    struct Row
    {
        const char *name;
        QString base;
        CalendarAuthorization access;
    };
    const std::vector<Row> rows = {
        {"placeholder base", QStringLiteral("https://REPLACE_ME.example"), CalendarAuthorization::fullAccess},
        {"blank base", QStringLiteral("   "), CalendarAuthorization::fullAccess},
        {"write-only access", backend.backend.baseUrl(), CalendarAuthorization::writeOnly},
        {"denied access", backend.backend.baseUrl(), CalendarAuthorization::denied},
    };
    for (const Row &row : rows) {
        backend.useBase(row.base);
        store->eventsAccess = row.access;
        test::waitForTask(calendar.sync());
        EXPECT_TRUE(bodies(LocalSourcesRoute::calendar).isEmpty()) << row.name;
    }
}

TEST_F(EventKitSyncUploadersTest, AChangeDuringAHeldUploadGoesInTheOneFollowUpRun)
{
    devbackend::holdLocalSourcesSync(backend.backend, LocalSourcesRoute::calendar, true);
    bool done = false;
    detach(test::markDone(calendar.sync(), done), "test.calendar");
    ASSERT_TRUE(test::processEventsUntil([&] { return bodies(LocalSourcesRoute::calendar).size() == 1; }));
    store->occurrenceList[0].title = QStringLiteral("Standup (moved)");
    test::waitForTask(calendar.sync());
    test::waitForTask(calendar.sync());
    EXPECT_TRUE(calendar.isRunning());
    devbackend::holdLocalSourcesSync(backend.backend, LocalSourcesRoute::calendar, false);
    ASSERT_TRUE(test::processEventsUntil([&] { return done; }));
    const QList<QJsonObject> sent = bodies(LocalSourcesRoute::calendar);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(keysOf(sent[1]), (QStringList{QStringLiteral("manifest_hash"), QStringLiteral("modified")}));
}

TEST_F(EventKitSyncUploadersTest, AnAccountSwitchDuringTheUploadRemembersNothing)
{
    AccountScope::bind(QStringLiteral("acct-a"));
    devbackend::holdLocalSourcesSync(backend.backend, LocalSourcesRoute::reminders, true);
    bool done = false;
    detach(test::markDone(reminders.sync(), done), "test.reminders");
    ASSERT_TRUE(test::processEventsUntil([&] { return bodies(LocalSourcesRoute::reminders).size() == 1; }));
    AccountScope::bind(QStringLiteral("acct-b"));
    devbackend::holdLocalSourcesSync(backend.backend, LocalSourcesRoute::reminders, false);
    ASSERT_TRUE(test::processEventsUntil([&] { return done; }));
    for (const char *scope : {"acct-a", "acct-b"}) {
        EXPECT_FALSE(Defaults::shared().string(QStringLiteral("quillstead.reminders.last_manifest_hash.")
                                               + QLatin1String(scope)))
            << scope;
    }
    // acct-b's first run is a full upload of its own.
    test::waitForTask(reminders.sync());
    EXPECT_TRUE(bodies(LocalSourcesRoute::reminders).back().contains(u"full"));
}

TEST_F(EventKitSyncUploadersTest, TheMirrorUploadsThenWatchesAndAChangeResyncsBoth)
{
    LocalDataMirror mirror(service, calendar, reminders);
    test::waitForTask(mirror.run());
    EXPECT_TRUE(mirror.observer().isStarted());
    EXPECT_EQ(bodies(LocalSourcesRoute::calendar).size(), 1);
    store->occurrenceList[1].notes = QStringLiteral("agenda");
    mirror.observer().storeChanged();
    clock.clock.advance(3s);
    ASSERT_TRUE(test::processEventsUntil([&] { return bodies(LocalSourcesRoute::calendar).size() == 2; }));
    EXPECT_TRUE(test::settleDetachedTasks());
    EXPECT_EQ(keysOf(bodies(LocalSourcesRoute::calendar).back()),
              (QStringList{QStringLiteral("manifest_hash"), QStringLiteral("modified")}));
    EXPECT_EQ(bodies(LocalSourcesRoute::reminders).size(), 1);
}

} // namespace
} // namespace quillstead
