#include "platform/Notifications/DesktopNotificationCenter.h"

#include "core/Services/Coding/StorageHealth.h"
#include "core/Services/Config/SharedInstance.h"
#include "platform/Desktop/SleepWakeMonitor.h"
#include "platform/Notifications/DesktopNotifier.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <functional>

#include <gtest/gtest.h>

using namespace quillstead;
using namespace std::chrono_literals;

namespace {

QDateTime utc(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

LocalNotificationRequest request(const QString &id, LocalNotificationTrigger trigger)
{
    return {id,
            QStringLiteral("Reminder"),
            QStringLiteral("Body of ") + id,
            true,
            {{QStringLiteral("quillstead.kind"), QStringLiteral("reminder")}},
            std::move(trigger)};
}

class DesktopNotificationCenterTest : public ::testing::Test
{
protected:
    void TearDown() override { stop(); }

    DesktopNotificationCenter &open()
    {
        stop();
        center = std::make_unique<DesktopNotificationCenter>(
            DesktopNotificationCenter::Options{path(), &notifier, &wake, &clock.clock, QTimeZone("Europe/Berlin")});
        QObject::connect(center.get(), &DesktopNotificationCenter::delivered,
                         [this](const LocalNotificationRequest &r) { delivered.append(r.identifier); });
        return *center;
    }
    void stop()
    {
        center.reset();
        pump();
    }
    static void pump()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    void add(LocalNotificationRequest r) { test::waitForTask(center->add(std::move(r))); }
    // Moves both clocks, in steps no longer than the centre's wait, letting it run after each.
    void advance(std::chrono::milliseconds by)
    {
        while (by > 0ms) {
            const auto step = std::min<std::chrono::milliseconds>(by, 30s);
            clock.clock.advance(step);
            by -= step;
            pump();
        }
    }
    QStringList titlesShown() const
    {
        QStringList bodies;
        for (const DesktopNotification &n : notifier.shown)
            bodies.append(n.body);
        return bodies;
    }
    QString path() const { return dir.filePath(QStringLiteral("Notifications/schedule.json")); }

    test::TempDir dir;
    test::ScopedManualClock clock; // 2026-01-15 09:00 UTC, 10:00 in Berlin
    RecordingDesktopNotifier notifier;
    InMemorySleepWakeMonitor wake;
    std::unique_ptr<DesktopNotificationCenter> center;
    QStringList delivered;
};

TEST_F(DesktopNotificationCenterTest, AOneOffShowsOnceAtItsTimeAndNeverAgainAfterARestart)
{
    open().start();
    add(request(QStringLiteral("a"), utc("2026-01-15T09:10:00Z")));
    advance(9min);
    EXPECT_TRUE(notifier.shown.isEmpty());
    advance(1min);
    ASSERT_TRUE(test::processEventsUntil([&] { return notifier.shown.size() == 1; }));
    EXPECT_EQ(notifier.shown.front(),
              (DesktopNotification{QStringLiteral("Reminder"), QStringLiteral("Body of a"), true}));
    EXPECT_EQ(delivered, QStringList{QStringLiteral("a")});
    EXPECT_TRUE(test::waitForTask(center->pendingRequests()).isEmpty());

    // A new centre over the same file: the consumed occurrence was written before it was shown.
    open().start();
    advance(10min);
    EXPECT_EQ(notifier.shown.size(), 1);
}

TEST_F(DesktopNotificationCenterTest, WhatFellDueWhileClosedShowsOnceOnStart)
{
    open();
    add(request(QStringLiteral("once"), utc("2026-01-15T09:30:00Z")));
    add(request(QStringLiteral("daily"), RepeatingNotificationTime{11, 0}));
    add(request(QStringLiteral("later"), utc("2026-01-20T09:00:00Z")));
    stop();
    // Closed for three days: three daily occurrences and the one-off were missed.
    clock.clock.setNow(utc("2026-01-18T12:00:00Z"));
    open().start();
    ASSERT_TRUE(test::processEventsUntil([&] { return notifier.shown.size() == 2; }));
    pump();
    EXPECT_EQ(titlesShown(), (QStringList{QStringLiteral("Body of once"), QStringLiteral("Body of daily")}));
    // The next daily occurrence comes tomorrow at 11:00 Berlin, once.
    advance(21h);
    EXPECT_EQ(notifier.shown.size(), 2);
    advance(2h);
    ASSERT_TRUE(test::processEventsUntil([&] { return notifier.shown.size() == 3; }));
    EXPECT_EQ(titlesShown().back(), QStringLiteral("Body of daily"));
}

TEST_F(DesktopNotificationCenterTest, SleepAndClockJumpsShowEachOccurrenceOnce)
{
    open().start();
    add(request(QStringLiteral("daily"), RepeatingNotificationTime{11, 0}));

    // Asleep past 11:00: the monotonic clock stood still; the wake shows it at once.
    clock.clock.setNow(utc("2026-01-15T10:30:00Z"));
    wake.simulateWake();
    ASSERT_TRUE(test::processEventsUntil([&] { return notifier.shown.size() == 1; }));
    pump();

    // The wall clock jumps forward a day without a wake: shown within a minute.
    clock.clock.setNow(utc("2026-01-16T10:30:00Z"));
    pump();
    EXPECT_EQ(notifier.shown.size(), 1);
    advance(60s);
    ASSERT_TRUE(test::processEventsUntil([&] { return notifier.shown.size() == 2; }));

    // Set back by a day: the occurrences already shown do not come again.
    clock.clock.setNow(utc("2026-01-15T09:00:00Z"));
    advance(26h);
    EXPECT_EQ(notifier.shown.size(), 2);
    EXPECT_EQ(delivered.size(), 2);
}

TEST_F(DesktopNotificationCenterTest, RemovedAndReplacedRequestsNeverFire)
{
    open().start();
    add(request(QStringLiteral("gone"), utc("2026-01-15T09:05:00Z")));
    add(request(QStringLiteral("moved"), utc("2026-01-15T09:05:00Z")));
    add(request(QStringLiteral("moved"), utc("2026-01-15T09:20:00Z")));
    test::waitForTask(center->removePendingRequests({QStringLiteral("gone"), QStringLiteral("unknown")}));
    EXPECT_EQ(test::waitForTask(center->pendingRequests()).size(), 1);
    advance(10min);
    EXPECT_TRUE(notifier.shown.isEmpty());
    // Nor after a restart.
    open().start();
    advance(5min);
    EXPECT_TRUE(notifier.shown.isEmpty());
    advance(10min);
    ASSERT_TRUE(test::processEventsUntil([&] { return notifier.shown.size() == 1; }));
    EXPECT_EQ(delivered, QStringList{QStringLiteral("moved")});
}

TEST_F(DesktopNotificationCenterTest, NothingShowsUntilTheConsumedOccurrenceIsSaved)
{
    open().start();
    add(request(QStringLiteral("a"), utc("2026-01-15T09:05:00Z")));
    // The folder goes away and a file takes its name: no save can succeed.
    const QString folder = dir.filePath(QStringLiteral("Notifications"));
    ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral(".away")));
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(add(request(QStringLiteral("b"), utc("2026-01-15T10:00:00Z"))), LocalNotificationError);

    advance(10min);
    EXPECT_TRUE(notifier.shown.isEmpty());
    EXPECT_TRUE(delivered.isEmpty());

    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().rename(folder + QStringLiteral(".away"), folder));
    advance(60s);
    ASSERT_TRUE(test::processEventsUntil([&] { return notifier.shown.size() == 1; }));
    advance(5min);
    EXPECT_EQ(notifier.shown.size(), 1);
    EXPECT_EQ(test::waitForTask(center->pendingRequests()).size(), 0);
}

// A schedule file damaged three ways: it goes aside untouched, what still reads is kept and fires, a new
// reminder never writes over the damaged one, and the person is told which file and where it went.
TEST_F(DesktopNotificationCenterTest, ADamagedScheduleIsMovedAsideAndWhatReadsIsKept)
{
    const struct
    {
        const char *name;
        std::function<QByteArray(const QByteArray &)> damage;
        QStringList kept;
    } rows[] = {
        {"cut short in the second entry",
         [](const QByteArray &b) { return b.left(b.indexOf("R5 second") + 2); },
         {QStringLiteral("first")}},
        {"zero-filled", [](const QByteArray &b) { return QByteArray(b.size(), '\0'); }, {}},
        {"garbled in the first entry",
         [](const QByteArray &b) {
             QByteArray garbled = b;
             const qsizetype at = garbled.indexOf("R5 first");
             for (qsizetype i = at - 20; i < at; i += 3)
                 garbled[i] = char(garbled[i] ^ 0x5A);
             return garbled;
         },
         {QStringLiteral("second")}},
    };
    for (const auto &row : rows) {
        StorageHealth health;
        SharedInstance<StorageHealth>::ScopedOverride installed(&health);
        QDir(dir.filePath(QStringLiteral("Notifications"))).removeRecursively();
        open();
        LocalNotificationRequest first = request(QStringLiteral("first"), utc("2026-01-15T09:30:00Z"));
        first.body = QStringLiteral("R5 first");
        LocalNotificationRequest second = request(QStringLiteral("second"), utc("2026-01-15T09:40:00Z"));
        second.body = QStringLiteral("R5 second");
        add(first);
        add(second);
        stop();
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << row.name;
        const QByteArray damaged = row.damage(file.readAll());
        file.close();
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << row.name;
        file.write(damaged);
        file.close();

        open().start();
        QStringList kept;
        for (const LocalNotificationRequest &r : test::waitForTask(center->pendingRequests()))
            kept.append(r.identifier);
        EXPECT_EQ(kept, row.kept) << row.name;
        const QList<DamagedFile> told = health.damagedFiles();
        ASSERT_EQ(told.size(), 1) << row.name;
        EXPECT_EQ(told.first().path, path()) << row.name;
        EXPECT_EQ(told.first().keptEntries, int(row.kept.size())) << row.name;
        QFile aside(told.first().movedTo);
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly)) << row.name << ": " << told.first().movedTo.toStdString();
        EXPECT_EQ(aside.readAll(), damaged) << row.name;
        EXPECT_TRUE(told.first().movedTo.startsWith(path() + QStringLiteral(".damaged-"))) << row.name;

        add(request(QStringLiteral("third"), utc("2026-01-15T09:50:00Z")));
        stop();
        open().start();
        QStringList afterRestart;
        for (const LocalNotificationRequest &r : test::waitForTask(center->pendingRequests()))
            afterRestart.append(r.identifier);
        EXPECT_EQ(afterRestart, row.kept + QStringList{QStringLiteral("third")}) << row.name;
        EXPECT_EQ(health.damagedFiles().size(), 1) << row.name << ": the repaired file reads";
        stop();
    }
}

TEST_F(DesktopNotificationCenterTest, OpeningAShownNotificationNamesItsRequest)
{
    open().start();
    QStringList opened;
    QObject::connect(center.get(), &DesktopNotificationCenter::opened,
                     [&](const LocalNotificationRequest &r) { opened.append(r.identifier); });
    add(request(QStringLiteral("a"), utc("2026-01-15T09:01:00Z")));
    advance(1min);
    ASSERT_TRUE(test::processEventsUntil([&] { return notifier.shown.size() == 1; }));
    pump();
    notifier.simulateOpen(99);
    notifier.simulateOpen(1);
    EXPECT_EQ(opened, QStringList{QStringLiteral("a")});
}

TEST_F(DesktopNotificationCenterTest, AuthorisedWhenANotificationServerAnswers)
{
    open();
    EXPECT_TRUE(test::waitForTask(center->requestAuthorization()));
    notifier.available = false;
    EXPECT_EQ(test::waitForTask(center->authorizationStatus()), LocalNotificationCenter::AuthorizationStatus::denied);
    EXPECT_THROW(add(request(QString(), utc("2026-01-15T09:01:00Z"))), LocalNotificationError);
    EXPECT_THROW(add(request(QStringLiteral("x"), RepeatingNotificationTime{9, 0, 9})), LocalNotificationError);
}

} // namespace
