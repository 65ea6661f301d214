/*
 * Turns button events into the start and end of a voice capture and checks when silence ends one
 * by itself. An event leaves through the Bluetooth service's signal, and the coordinator answers
 * with its press and release callbacks, which append a name and the elapsed milliseconds to one
 * list. Time comes from a manual clock, so the stamps can be compared exactly.
 */
#include "app/Services/Omi/OmiVoiceCoordinator.h"
#include "app/Services/Omi/OmiBluetoothService.h"

#include "tests/support/LogCapture.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFixtures.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <vector>

using namespace quillstead;
using namespace quillstead::test;

namespace {

class OmiVoiceCoordinatorTest : public ::testing::Test
{
protected:
    OmiVoiceCoordinatorTest()
    {
        voice = std::make_unique<OmiVoiceCoordinator>(bluetooth, clock);
        voice->onPress = [this] { events.push_back("press@" + std::to_string(elapsedMs())); };
        voice->onRelease = [this] { events.push_back("release@" + std::to_string(elapsedMs())); };
    }
    ~OmiVoiceCoordinatorTest() override
    {
        // The coordinator goes first, then its ended tasks get to settle while the clock and the
        // Bluetooth service still exist; members are destroyed only after this body.
        voice.reset();
        settleDetachedTasks();
    }

    qint64 elapsedMs() const { return clock.monotonicMs() - startMs; }
    // Moves time in steps of 100 ms so each timer fires at its own moment.
    void advanceTo(qint64 ms)
    {
        while (elapsedMs() < ms) {
            // The last step is cut to what is left, so time stops exactly at ms: from 5500, a call
            // for 5600 makes one step of 100.
            clock.advance(std::chrono::milliseconds(std::min<qint64>(100, ms - elapsedMs())));
            for (int i = 0; i < 4; ++i)
                QCoreApplication::processEvents();
        }
    }
    void button(OmiButtonEvent event) { Q_EMIT bluetooth.buttonEvent(event); }

    ScopedTempDefaults defaults;
    ManualClock clock;
    qint64 startMs = clock.monotonicMs();
    OmiBluetoothService bluetooth{defaults.store(), clock, nullptr};
    std::unique_ptr<OmiVoiceCoordinator> voice;
    std::vector<std::string> events;
};

TEST_F(OmiVoiceCoordinatorTest, ButtonEventsToggleWithADebounce)
{
    struct Press
    {
        qint64 atMs;
        OmiButtonEvent event;
    };
    struct Case
    {
        const char *name;
        std::vector<Press> presses;
        std::vector<std::string> expected;
    };
    // The third case tells two readings apart: 500 is 500 ms after the accepted event and passes
    // the 400 ms limit, but it would be only 200 ms after the ignored one at 300.
    const std::vector<Case> cases = {
        {"a second event 0.3 s later is ignored",
         {{0, OmiButtonEvent::singleTap}, {300, OmiButtonEvent::singleTap}},
         {"press@0"}},
        {"exactly 0.4 s later is accepted",
         {{0, OmiButtonEvent::singleTap}, {400, OmiButtonEvent::singleTap}},
         {"press@0", "release@400"}},
        {"an ignored event does not move the reference",
         {{0, OmiButtonEvent::press}, {300, OmiButtonEvent::release}, {500, OmiButtonEvent::doubleTap}},
         {"press@0", "release@500"}},
        {"press and release 2 s apart are push-to-talk",
         {{0, OmiButtonEvent::press}, {2000, OmiButtonEvent::release}},
         {"press@0", "release@2000"}},
        {"every kind toggles alike",
         {{0, OmiButtonEvent::longTap}, {1000, OmiButtonEvent::doubleTap}, {2000, OmiButtonEvent::release}},
         {"press@0", "release@1000", "press@2000"}},
    };
    for (const Case &c : cases) {
        // A new coordinator starts each case idle and without a debounce reference from the case
        // before. It has no callbacks yet, so both are set again, and startMs is moved so that
        // atMs counts from zero.
        voice = std::make_unique<OmiVoiceCoordinator>(bluetooth, clock);
        voice->onPress = [this] { events.push_back("press@" + std::to_string(elapsedMs())); };
        voice->onRelease = [this] { events.push_back("release@" + std::to_string(elapsedMs())); };
        events.clear();
        startMs = clock.monotonicMs();
        for (const Press &p : c.presses) {
            advanceTo(p.atMs);
            button(p.event);
        }
        EXPECT_EQ(events, c.expected) << c.name;
    }
}

TEST_F(OmiVoiceCoordinatorTest, ASilentCaptureEndsAtFivePointSixSeconds)
{
    LogCapture log("com.quillstead.omi");
    // Silence timers run 1.5 s. The first ends at 1.5 s, before the minimum, so a re-check follows
    // at 4.1 s and arms another: 4.1 + 1.5 = 5.6 s.
    button(OmiButtonEvent::singleTap);
    advanceTo(5500);
    EXPECT_EQ(events, std::vector<std::string>{"press@0"});
    advanceTo(5600);
    EXPECT_EQ(events, (std::vector<std::string>{"press@0", "release@5600"}));
    EXPECT_FALSE(voice->isCapturing());
    EXPECT_EQ(log.messages().back(), QStringLiteral("voice: stop (silence)"));
}

TEST_F(OmiVoiceCoordinatorTest, AudibleLevelsKeepTheCaptureAliveUntilSilence)
{
    button(OmiButtonEvent::press);
    for (qint64 t = 500; t <= 6000; t += 500) {
        advanceTo(t);
        voice->armSilenceTimer(); // the owner's reaction to a level at or above the floor
    }
    // Last armed at 6000, so the end is due at 6000 + 1500 = 7500. Had the timer armed at 5500
    // stayed alive, it would end the capture at 7000.
    advanceTo(7400);
    EXPECT_TRUE(voice->isCapturing());
    advanceTo(7500);
    EXPECT_EQ(events, (std::vector<std::string>{"press@0", "release@7500"}));
}

TEST_F(OmiVoiceCoordinatorTest, SoundThatStopsEarlyStillWaitsForTheMinimum)
{
    button(OmiButtonEvent::press);
    advanceTo(1000);
    voice->armSilenceTimer();
    // Expiry at 2.5 s is too early: re-checked at 4.1 s, which arms a timer ending at 5.6 s.
    advanceTo(5500);
    EXPECT_TRUE(voice->isCapturing());
    advanceTo(5600);
    EXPECT_FALSE(voice->isCapturing());
}

TEST_F(OmiVoiceCoordinatorTest, StopWhileIdleDoesNothing)
{
    voice->stop();
    EXPECT_TRUE(events.empty());
}

TEST_F(OmiVoiceCoordinatorTest, AButtonStopCancelsTheSilenceTimer)
{
    button(OmiButtonEvent::singleTap);
    advanceTo(1000);
    button(OmiButtonEvent::singleTap);
    // Well past 5.6 s, so a silence timer that outlived the button stop would show as a second
    // release.
    advanceTo(10000);
    EXPECT_EQ(events, (std::vector<std::string>{"press@0", "release@1000"}));
}

TEST_F(OmiVoiceCoordinatorTest, ReleasingTheCoordinatorEndsItsTimersWithoutEffect)
{
    button(OmiButtonEvent::singleTap);
    advanceTo(2000); // the first expiry has scheduled its re-check
    voice.reset();
    // Checked before events are processed: destroying the coordinator must itself cancel the
    // pending wait.
    EXPECT_EQ(clock.pendingSleeps(), 0);
    advanceTo(10000);
    EXPECT_EQ(events, std::vector<std::string>{"press@0"});
}

} // namespace
