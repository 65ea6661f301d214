/*
 * Drives the idle sources by a hand-moved clock and hand-sent Qt events, so idle seconds are
 * compared exactly and without waiting.
 */
#include "platform/Desktop/UserIdleSource.h"
#include "platform/Desktop/SleepWakeMonitor.h"
#include "tests/support/ManualClock.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace std::chrono_literals;

TEST(ApplicationInputIdleSource, CountsFromTheLastInputEventThisApplicationSaw)
{
    test::ScopedManualClock clock;
    ApplicationInputIdleSource source;
    EXPECT_FALSE(source.isSystemWide());
    // No input has been seen yet, so the count runs from the start: 12 s of advance read as 12.0.
    clock.clock.advance(12s);
    EXPECT_DOUBLE_EQ(*source.secondsSinceUserInput(), 12.0);

    QObject target;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(&target, &press);
    EXPECT_DOUBLE_EQ(*source.secondsSinceUserInput(), 0.0);
    clock.clock.advance(3s);
    // A timer event is no user input, so the 3 s since the key press stand instead of falling back
    // to zero.
    QEvent other(QEvent::Timer);
    QCoreApplication::sendEvent(&target, &other);
    EXPECT_DOUBLE_EQ(*source.secondsSinceUserInput(), 3.0);
}

TEST(UnavailableDesktopSources, SayTheyKnowNothing)
{
    NullUserIdleSource none;
    EXPECT_FALSE(none.secondsSinceUserInput());
    InMemorySleepWakeMonitor wake;
    EXPECT_FALSE(wake.isAvailable());
    QSignalSpy woke(&wake, &SleepWakeMonitor::didWake);
    wake.simulateWake();
    EXPECT_EQ(woke.count(), 1);
}
