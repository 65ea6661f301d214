/*
 * Drives a DesktopNotificationCenter against a real schedule file in a temporary folder, with a
 * manual clock, a recording notifier and a simulated sleep monitor instead of the desktop's own.
 * The tests open a centre, add requests, move the clock, then compare what the notifier recorded,
 * what the delivered signal reported and what the file holds. Folder, clock, notifier and the
 * delivered list belong to the fixture and outlive a single centre, so opening a second one over
 * them stands for a restart. The centre works through the event loop, so a change of time shows
 * its effect once events are processed. advance() does both, while setNow() alone stands for sleep
 * or a changed wall clock.
 */
#include "platform/Notifications/DesktopNotificationCenter.h"

#include "core/Services/Coding/StorageHealth.h"
#include "core/Services/Config/NotificationHub.h"
#include "core/Services/Config/SharedInstance.h"
#include "platform/Desktop/SleepWakeMonitor.h"
#include "platform/Notifications/DesktopNotifier.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <stdio.h>

#include <gtest/gtest.h>

using namespace quillstead;
using namespace std::chrono_literals;

namespace {

// The trailing Z in the texts matters: without an offset Qt reads the text as local time, and the
// result would depend on the time zone of the machine running the test.
QDateTime utc(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

// The body is derived from the identifier while the title is the same throughout, so a shown
// notification, which carries no identifier, can be traced to its request by its body.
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
    // The centre has to go here and not with the members: `delivered` is declared after `center`,
    // so it is destroyed first, and a late signal would append to a dead list.
    void TearDown() override { stop(); }

    DesktopNotificationCenter &open()
    {
        // Without this, make_unique would build the new centre while the old one still lived, and
        // two centres would work on one schedule file. A restart has only one at a time.
        stop();
        center = std::make_unique<DesktopNotificationCenter>(
            DesktopNotificationCenter::Options{path(), &notifier, &wake, &clock.clock, QTimeZone("Europe/Berlin")});
        QObject::connect(center.get(), &DesktopNotificationCenter::delivered,
                         [this](const LocalNotificationRequest &r) { delivered.append(r.identifier); });
        return *center;
    }
    void stop()
    {
        // Events still queued when the centre goes are handled here, so they do not run in the
        // middle of the next centre's checks.
        center.reset();
        pump();
    }
    static void pump()
    {
        // One event's handler may queue the next, as a resumed task does when it starts another.
        // Five rounds let such a chain run on without waiting for real time; what needs longer is
        // awaited with processEventsUntil.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // Waiting for the task also brings its exception to the caller, which the EXPECT_THROW checks
    // around add() rely on.
    void add(LocalNotificationRequest r) { test::waitForTask(center->add(std::move(r))); }
    // Moves both clocks, in steps no longer than the centre's wait, letting it run after each.
    void advance(std::chrono::milliseconds by)
    {
        // For 75 s the steps are 30 s, 30 s and 15 s. A single jump would let the centre wake once
        // and hide what it does in between. Zero or a negative duration does nothing.
        while (by > 0ms) {
            const auto step = std::min<std::chrono::milliseconds>(by, 30s);
            clock.clock.advance(step);
            by -= step;
            pump();
        }
    }
    // Collects bodies and not titles, because request() gives the same title to all. The order is
    // that of showing.
    QStringList titlesShown() const
    {
        QStringList bodies;
        for (const DesktopNotification &n : notifier.shown)
            bodies.append(n.body);
        return bodies;
    }
    QString path() const { return dir.filePath(QStringLiteral("Notifications/schedule.json")); }
    // What the file holds now, by identifier and body.
    QStringList onDisk() const
    {
        QFile file(path());
        // A marker entry keeps a missing file apart from an empty schedule. A file that does not
        // decode comes out as an empty list, just as an empty schedule does.
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("<no file>")};
        QStringList entries;
        for (const ScheduledNotification &entry :
             NotificationScheduleCoding::decode(file.readAll()).value_or(QList<ScheduledNotification>()))
            entries.append(entry.request.identifier + QLatin1Char('=') + entry.request.body);
        return entries;
    }
    // Another program's edit of the file, written as sync clients write: a new file renamed over it.
    void otherProgramWrites(const std::function<void(QList<ScheduledNotification> &)> &edit) const
    {
        // A missing or undecodable file leaves the list empty, so the edit then starts from
        // nothing.
        QFile file(path());
        QList<ScheduledNotification> entries;
        if (file.open(QIODevice::ReadOnly))
            entries = NotificationScheduleCoding::decode(file.readAll()).value_or(QList<ScheduledNotification>());
        file.close();
        edit(entries);
        QDir().mkpath(QFileInfo(path()).absolutePath());
        // The temporary file lies in the same folder, which keeps the rename within one file
        // system, where it replaces the target in a single step.
        QFile next(path() + QStringLiteral(".sync-tmp"));
        ASSERT_TRUE(next.open(QIODevice::WriteOnly));
        next.write(NotificationScheduleCoding::encode(entries));
        next.close();
        // The C function is used because QFile::rename refuses when the target exists. As with the
        // ASSERT above, a failure here leaves only this helper: the calling test records it and
        // runs on.
        ASSERT_EQ(::rename(QFile::encodeName(next.fileName()).constData(), QFile::encodeName(path()).constData()), 0);
    }
    // Gives the other program's entries one fixed time, an hour before the fixture clock starts at
    // 09:00, and leaves the last field unset.
    static ScheduledNotification entryOf(LocalNotificationRequest r)
    {
        return {std::move(r), utc("2026-01-15T08:00:00Z"), std::nullopt};
    }

    // The centre is given pointers to the notifier, the wake monitor and the clock, so these are
    // declared before it and destroyed after it.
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
    // Stops at 09:09, a minute short, to show that nothing comes early. The next minute lands
    // exactly on 09:10, so an occurrence is due at its time and not only after it.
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
    // The recorder was not replaced with the centre, so a repeat after the restart would make this
    // 2.
    EXPECT_EQ(notifier.shown.size(), 1);
}

TEST_F(DesktopNotificationCenterTest, WhatFellDueWhileClosedShowsOnceOnStart)
{
    // start() is not called: adding and saving work on a centre that was only opened.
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
    // Several missed days of the daily reminder give one notification, and the one-off due earlier
    // comes first. "later" is due on the 20th and must stay out.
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
    // The wake signal is what makes the centre look at the wall clock again; no advance() is
    // needed before the notification appears.
    wake.simulateWake();
    ASSERT_TRUE(test::processEventsUntil([&] { return notifier.shown.size() == 1; }));
    pump();

    // The wall clock jumps forward a day without a wake: shown within a minute.
    clock.clock.setNow(utc("2026-01-16T10:30:00Z"));
    pump();
    // Still one: without a wake signal the centre notices the jump only when its current wait
    // ends, which the next 60 s bring about.
    EXPECT_EQ(notifier.shown.size(), 1);
    advance(60s);
    ASSERT_TRUE(test::processEventsUntil([&] { return notifier.shown.size() == 2; }));

    // Set back by a day: the occurrences already shown do not come again.
    clock.clock.setNow(utc("2026-01-15T09:00:00Z"));
    // 26 hours from 09:00 on the 15th reach 11:00 UTC on the 16th and so pass 11:00 Berlin on both
    // days again. Both were consumed before, hence no third notification.
    advance(26h);
    EXPECT_EQ(notifier.shown.size(), 2);
    EXPECT_EQ(delivered.size(), 2);
}

TEST_F(DesktopNotificationCenterTest, RemovedAndReplacedRequestsNeverFire)
{
    open().start();
    add(request(QStringLiteral("gone"), utc("2026-01-15T09:05:00Z")));
    add(request(QStringLiteral("moved"), utc("2026-01-15T09:05:00Z")));
    // Adding under an identifier already in use replaces the request, so the 09:05 time of "moved"
    // is gone and only 09:20 counts.
    add(request(QStringLiteral("moved"), utc("2026-01-15T09:20:00Z")));
    // An unknown identifier in the list is no error and does not keep the known one from being
    // removed.
    test::waitForTask(center->removePendingRequests({QStringLiteral("gone"), QStringLiteral("unknown")}));
    EXPECT_EQ(test::waitForTask(center->pendingRequests()).size(), 1);
    // Reaches 09:10, past the time that both "gone" and the first "moved" had. After the restart
    // the clock goes to 09:15 and then to 09:25, so the replacement's 09:20 falls in the last
    // stretch.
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
    // The refused request must not stay in memory either: the count of 0 pending at the end holds
    // only if "b" was dropped when its save failed.
    EXPECT_THROW(add(request(QStringLiteral("b"), utc("2026-01-15T10:00:00Z"))), LocalNotificationError);

    // The reminder is due at 09:05 and the clock reaches 09:10, yet it is held back. Shown before
    // the save, it would come again after a restart that read the old file.
    advance(10min);
    EXPECT_TRUE(notifier.shown.isEmpty());
    EXPECT_TRUE(delivered.isEmpty());

    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().rename(folder + QStringLiteral(".away"), folder));
    // No new request is needed to recover: the centre tries the save again within a minute, then
    // shows the reminder. The further five minutes check that it does so once.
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
        // Takes the bytes the centre wrote and returns them damaged. The bodies "R5 first" and "R5
        // second" are the marks by which the damage finds its entry.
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
             // Alters every third byte of the 20 before the first body, seven in all, at offsets
             // -20, -17 and so on to -2. The length stays the same and the second entry is
             // untouched, so a reader has to pick up again after the bad one.
             for (qsizetype i = at - 20; i < at; i += 3)
                 garbled[i] = char(garbled[i] ^ 0x5A);
             return garbled;
         },
         {QStringLiteral("second")}},
    };
    for (const auto &row : rows) {
        // A new record for each row, so the count of damaged files starts at 0. The centre is
        // stopped at the end of the row, before the record goes.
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
        // The centre must be gone before the file is damaged, or it would meet the change while
        // running and not at its next start.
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
        // Byte for byte the damaged content, not a cleaned copy: whatever could not be read can
        // still be recovered by hand from this file.
        EXPECT_EQ(aside.readAll(), damaged) << row.name;
        EXPECT_TRUE(told.first().movedTo.startsWith(path() + QStringLiteral(".damaged-"))) << row.name;

        // This add writes a new file at the usual path. The restart then has to find the kept
        // entries in it, followed by "third", and report no second damaged file.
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

// Another program writes the file between two changes of this centre: each change is made to what
// the file holds then, so what the other program did stays, except where the change is about it.
TEST_F(DesktopNotificationCenterTest, EveryChangeIsMadeToTheFileAsAnotherProgramLeftIt)
{
    // Due on the 16th, a day after the clock's start, so the other program's entry does not fall
    // due in any row, not even the one that advances two hours.
    const auto other = [](const char *id, const char *body) {
        LocalNotificationRequest r = request(QString::fromLatin1(id), utc("2026-01-16T09:00:00Z"));
        r.body = QString::fromLatin1(body);
        return entryOf(r);
    };
    const struct
    {
        const char *name;
        std::function<void(QList<ScheduledNotification> &)> otherProgram;
        std::function<void(DesktopNotificationCenter &)> change;
        // Compared with the file's own order: surviving entries keep their places and a new one
        // goes to the end.
        QStringList expected;
    } rows[] = {
        {"it added one, this centre adds another",
         [&](QList<ScheduledNotification> &e) { e.append(other("other-device", "theirs")); },
         [](DesktopNotificationCenter &c) {
             test::waitForTask(c.add(request(QStringLiteral("mine-2"), utc("2026-01-16T10:00:00Z"))));
         },
         {"mine-1=Body of mine-1", "other-device=theirs", "mine-2=Body of mine-2"}},
        {"it removed one, this centre adds another",
         [](QList<ScheduledNotification> &e) { e.clear(); },
         [](DesktopNotificationCenter &c) {
             test::waitForTask(c.add(request(QStringLiteral("mine-2"), utc("2026-01-16T10:00:00Z"))));
         },
         {"mine-2=Body of mine-2"}},
        {"it changed the one this centre replaces",
         [](QList<ScheduledNotification> &e) { e.first().request.body = QStringLiteral("theirs"); },
         [](DesktopNotificationCenter &c) {
             test::waitForTask(c.add(request(QStringLiteral("mine-1"), utc("2026-01-16T11:00:00Z"))));
         },
         {"mine-1=Body of mine-1"}},
        {"it removed the one this centre adds back",
         [](QList<ScheduledNotification> &e) { e.clear(); },
         [](DesktopNotificationCenter &c) {
             test::waitForTask(c.add(request(QStringLiteral("mine-1"), utc("2026-01-16T11:00:00Z"))));
         },
         {"mine-1=Body of mine-1"}},
        {"it added one, this centre removes its own",
         [&](QList<ScheduledNotification> &e) { e.append(other("other-device", "theirs")); },
         [](DesktopNotificationCenter &c) { test::waitForTask(c.removePendingRequests({QStringLiteral("mine-1")})); },
         {"other-device=theirs"}},
        {"it added one, this centre's delivers",
         [&](QList<ScheduledNotification> &e) { e.append(other("other-device", "theirs")); },
         [this](DesktopNotificationCenter &c) {
             // Delivery changes the file too, as the consumed one-off is taken out. Only this row
             // moves the fixture's clock, to 11:00, and it has to stay last: in a row after it
             // "mine-1" would already be overdue when added.
             c.start();
             advance(2h);
             EXPECT_EQ(delivered, QStringList{QStringLiteral("mine-1")});
         },
         {"other-device=theirs"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts without a file and with an empty delivered list, so nothing carries over
        // from the row before.
        QFile::remove(path());
        delivered.clear();
        open();
        add(request(QStringLiteral("mine-1"), utc("2026-01-15T10:00:00Z")));
        // Happens behind the centre's back, after it has read and written the file itself. Working
        // from its own memory, it would undo this edit with its next write.
        otherProgramWrites(row.otherProgram);
        row.change(*center);
        EXPECT_EQ(onDisk(), row.expected);
        stop();
    }
}

// While the centre runs, another program's change is read: what it lists and when it shows follow
// the file, and whatever lists the requests is told.
TEST_F(DesktopNotificationCenterTest, AChangeOnDiskWhileRunningIsReadAndItsTimesFollow)
{
    NotificationHub hub;
    SharedInstance<NotificationHub>::ScopedOverride installedHub(&hub);
    int told = 0;
    QObject::connect(&hub, &NotificationHub::posted, [&](const QString &name) {
        // Other names posted to the hub are not counted, so the final check is about this one
        // notification only.
        told += name == LocalNotificationCenter::pendingChangedNotification ? 1 : 0;
    });
    open().start();
    add(request(QStringLiteral("mine"), utc("2026-01-15T09:10:00Z")));
    otherProgramWrites([](QList<ScheduledNotification> &e) {
        e.clear(); // the person dismissed it on another device
        e.append(entryOf(request(QStringLiteral("other-device"), utc("2026-01-15T09:05:00Z"))));
    });
    // The watch reports within milliseconds; the quiet wait then runs on the manual clock.
    ASSERT_TRUE(test::processEventsUntil([&] { return clock.clock.pendingSleeps() > 1; }, 5000));
    clock.clock.advance(DesktopNotificationCenter::quietAfterChange);
    ASSERT_TRUE(test::processEventsUntil([&] { return told == 1; }));
    QStringList pending;
    for (const LocalNotificationRequest &r : test::waitForTask(center->pendingRequests()))
        pending.append(r.identifier);
    EXPECT_EQ(pending, QStringList{QStringLiteral("other-device")});
    // Passes 09:05, the time that came from the file. The ten minutes after it pass 09:10 as well,
    // when the dismissed "mine" would have shown.
    advance(5min);
    ASSERT_TRUE(test::processEventsUntil([&] { return notifier.shown.size() == 1; }));
    advance(10min);
    EXPECT_EQ(delivered, QStringList{QStringLiteral("other-device")});
    EXPECT_EQ(told, 1) << "this centre's own writes are no news";
}

// A file past the bound is not read whole on the GUI thread: it is taken for damaged and goes aside,
// as a sparse 200 MB file and a schedule of a few thousand requests past the bound both do.
TEST_F(DesktopNotificationCenterTest, AScheduleOverTheBoundIsTakenForDamaged)
{
    const struct
    {
        const char *name;
        std::function<void()> write;
    } rows[] = {
        {"200 MB, sparse",
         [this] {
             QFile file(path());
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             // Growing the file by resize writes no data, so where the file system supports holes
             // it takes hardly any space or time.
             ASSERT_TRUE(file.resize(200LL * 1024 * 1024));
         }},
        {"valid requests past the bound",
         [this] {
             otherProgramWrites([](QList<ScheduledNotification> &e) {
                 LocalNotificationRequest r = request(QString(), utc("2026-01-16T09:00:00Z"));
                 r.body = QString(1000, QLatin1Char('x'));
                 // Each body is 1000 characters, so the bodies alone exceed the bound when the
                 // loop ends. With a bound of 2500 bytes it would run for n = 0, 1 and 2, giving
                 // 3000.
                 for (qint64 n = 0; n * 1000 <= DesktopNotificationCenter::maxFileBytes; ++n) {
                     r.identifier = QStringLiteral("r%1").arg(n);
                     e.append(entryOf(r));
                 }
             });
         }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        StorageHealth health;
        SharedInstance<StorageHealth>::ScopedOverride installed(&health);
        QDir(dir.filePath(QStringLiteral("Notifications"))).removeRecursively();
        // The first row opens the file directly, and QFile does not create missing folders.
        QDir().mkpath(dir.filePath(QStringLiteral("Notifications")));
        row.write();
        // Taken before the centre opens, because the file is moved aside on opening. Equal sizes
        // then show that it was moved whole and not cut to the bound.
        const qint64 size = QFileInfo(path()).size();
        open().start();
        EXPECT_TRUE(test::waitForTask(center->pendingRequests()).isEmpty());
        ASSERT_EQ(health.damagedFiles().size(), 1);
        EXPECT_EQ(QFileInfo(health.damagedFiles().first().movedTo).size(), size);
        EXPECT_FALSE(QFileInfo::exists(path()));
        stop();
    }
}

// A write that failed is not tried again later with its bytes, which another program's newer file
// would lose to; the centre writes the file again itself, as it then is, and the failure clears.
TEST_F(DesktopNotificationCenterTest, AFailedWriteIsNeverTriedAgainOverANewerFile)
{
    StorageHealth health;
    SharedInstance<StorageHealth>::ScopedOverride installed(&health);
    open().start();
    add(request(QStringLiteral("a"), utc("2026-01-16T09:00:00Z")));
    {
        // The limit ends with this block. It has to, since the other program's write below needs
        // more than 16 bytes.
        test::ScopedFileSizeLimit full(16); // as a disk that fills
        EXPECT_THROW(add(request(QStringLiteral("refused"), utc("2026-01-16T10:00:00Z"))), LocalNotificationError);
    }
    EXPECT_EQ(health.pendingCount(), 1) << "the person is told";

    otherProgramWrites([](QList<ScheduledNotification> &e) {
        e.append(entryOf(request(QStringLiteral("other-device"), utc("2026-01-16T11:00:00Z"))));
    });
    // Retrying must not put back the bytes of the failed write: they know nothing of
    // "other-device", and the reminder from the other program would be lost.
    health.retryPending();
    EXPECT_EQ(onDisk(), (QStringList{"a=Body of a", "other-device=Body of other-device"}));
    // Within a minute the centre writes the file from its present content, which clears the
    // failure. "refused" stays out, as its add had already thrown.
    advance(60s);
    EXPECT_EQ(health.pendingCount(), 0);
    EXPECT_EQ(onDisk(), (QStringList{"a=Body of a", "other-device=Body of other-device"}));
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
    // Only one notification was shown, so 99 belongs to none and must not emit opened. The second
    // call names the one shown.
    notifier.simulateOpen(99);
    notifier.simulateOpen(1);
    EXPECT_EQ(opened, QStringList{QStringLiteral("a")});
}

TEST_F(DesktopNotificationCenterTest, AuthorisedWhenANotificationServerAnswers)
{
    open();
    EXPECT_TRUE(test::waitForTask(center->requestAuthorization()));
    // The same centre that was just authorised now answers denied, so the status follows the
    // notifier and is not remembered from the first answer.
    notifier.available = false;
    EXPECT_EQ(test::waitForTask(center->authorizationStatus()), LocalNotificationCenter::AuthorizationStatus::denied);
    EXPECT_THROW(add(request(QString(), utc("2026-01-15T09:01:00Z"))), LocalNotificationError);
    EXPECT_THROW(add(request(QStringLiteral("x"), RepeatingNotificationTime{9, 0, 9})), LocalNotificationError);
}

} // namespace
