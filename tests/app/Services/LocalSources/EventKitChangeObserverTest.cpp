/*
 * Checks that changes to a calendar store lead to one resync, three seconds after the last of
 * them. The wait runs on a manual clock that the tests move by hand, while the file watch in the
 * second test is real and needs the event loop. That test therefore first waits until a sleep is
 * pending on the clock and then advances it, since advancing earlier would move time before the
 * wait had begun.
 */
#include "app/Services/LocalSources/EventKitChangeObserver.h"

#include "platform/Calendar/ICalendarFileStore.h"
#include "platform/Calendar/InMemoryCalendarStore.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TempFixtures.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace quillstead {
namespace {

using namespace std::chrono_literals;

// Takes a pointer that is copied into the coroutine's own frame, so the count stays reachable
// whatever happens to the lambda that made the call.
QCoro::Task<void> countRun(int *runs)
{
    ++*runs;
    co_return;
}

class EventKitChangeObserverTest : public ::testing::Test
{
protected:
    test::ManualClock clock;
    int runs = 0;

    EventKitChangeObserver::Resync counter()
    {
        return [this] { return countRun(&runs); };
    }
    // Moves the clock, then delivers events twice, so that work queued by the first pass is run by
    // the second.
    void advance(std::chrono::milliseconds by)
    {
        clock.advance(by);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Runs before the fixture's members are destroyed, so a detached task cannot outlive the clock
    // or the counter it uses.
    void TearDown() override { EXPECT_TRUE(test::settleDetachedTasks()); }
};

TEST_F(EventKitChangeObserverTest, ABurstResyncsOnceThreeSecondsAfterItsLastChange)
{
    InMemoryCalendarStore store;
    EventKitChangeObserver observer(store, clock, counter());
    observer.start();
    // Changes fall at 0, 1, 2, 3 and 4 s and the loop ends at 5 s. No resync has run by then,
    // though the first change is 5 s old, because each change starts the wait again. The run is
    // due at 4 + 3 = 7 s: 1999 ms more is still too early, and one more millisecond reaches it.
    for (int i = 0; i < 5; ++i) {
        observer.storeChanged();
        advance(1s);
    }
    EXPECT_EQ(runs, 0);
    advance(1999ms);
    EXPECT_EQ(runs, 0);
    advance(1ms);
    EXPECT_EQ(runs, 1);
    advance(10s);
    EXPECT_EQ(runs, 1);
}

TEST_F(EventKitChangeObserverTest, StartsOnceAndSeesFilesWrittenIntoACollection)
{
    test::TempDir dir;
    ICalendarFileStore store(dir.filePath(QStringLiteral("data")));
    ASSERT_EQ(store.authorization(CalendarEntity::event), CalendarAuthorization::fullAccess);
    const QString collection = store.defaultCollectionOf(CalendarEntity::event);
    ASSERT_TRUE(QDir().mkpath(collection));
    EventKitChangeObserver observer(store, clock, counter());
    test::LogCapture log("com.quillstead.app");
    observer.start();
    observer.start();
    EXPECT_EQ(log.messages().count(QStringLiteral("EventKit change observer started")), 1);

    bool changed = false;
    QObject::connect(&observer, &EventKitChangeObserver::resyncStarted, [&] { changed = true; });
    // Creating an empty file is enough: the new name in the folder is the change.
    QFile file(QDir(collection).filePath(QStringLiteral("new.ics")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The watch reports within milliseconds; the wait then runs on the manual clock.
    ASSERT_TRUE(test::processEventsUntil([&] { return clock.pendingSleeps() > 0; }, 2000));
    advance(3s);
    EXPECT_TRUE(changed);
    EXPECT_EQ(runs, 1);

    // A collection made later is watched too.
    const QString later = QDir(store.rootOf(CalendarEntity::event)).filePath(QStringLiteral("Other/Work"));
    ASSERT_TRUE(QDir().mkpath(later));
    ASSERT_TRUE(test::processEventsUntil([&] { return clock.pendingSleeps() > 0; }, 2000));
    advance(3s);
    QFile second(QDir(later).filePath(QStringLiteral("w.ics")));
    ASSERT_TRUE(second.open(QIODevice::WriteOnly));
    second.close();
    ASSERT_TRUE(test::processEventsUntil([&] { return clock.pendingSleeps() > 0; }, 2000));
    advance(3s);
    // Three runs so far: one for new.ics, one for the new folders, one for w.ics.
    EXPECT_EQ(runs, 3);

    // An item written over in place (an editor, a sync client writing into the file) is seen too:
    // a folder's watch reports only names that come and go.
    ASSERT_TRUE(second.open(QIODevice::WriteOnly | QIODevice::Truncate));
    second.write("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
    second.close();
    ASSERT_TRUE(test::processEventsUntil([&] { return clock.pendingSleeps() > 0; }, 2000));
    advance(3s);
    EXPECT_EQ(runs, 4);
}

} // namespace
} // namespace quillstead
