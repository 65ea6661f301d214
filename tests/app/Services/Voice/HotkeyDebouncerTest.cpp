/*
 * Tests the delay between holding a hot key and starting a turn, and the stored switch that turns
 * it on. Time comes from a ManualClock, so a test schedules an action, advances the clock and then
 * calls settle to let work that came due run.
 */
#include "app/Services/Voice/HotkeyDebouncer.h"
#include "core/Services/Config/Defaults.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TempFixtures.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace std::chrono_literals;

namespace {

void settle()
{
    // One pass may only queue the next step, so several passes let a short chain of queued calls
    // finish.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The coordinator's use: the press schedules the start, a release before it ran cancels it.
class DebouncedTurn
{
public:
    explicit DebouncedTurn(Clock &clock)
        : debouncer(clock)
    {
    }
    void press(bool debounce)
    {
        // The action captures this, so the turn must stay in place while a start is pending.
        if (debounce)
            debouncer.schedule(HotkeyDebouncer::holdDelaySeconds, [this] { events.push_back("start"); });
        else
            events.push_back("start");
    }
    void release()
    {
        // Pending means the start has not run, so there is no turn to stop and no "stop" is
        // recorded.
        if (debouncer.isPending()) {
            debouncer.cancel();
            return;
        }
        events.push_back("stop");
    }
    HotkeyDebouncer debouncer;
    std::vector<std::string> events;
};

TEST(HotkeyDebouncer, HoldsShorterThanTheDelayStartNothing)
{
    const struct
    {
        const char *name;
        bool debounce;
        // The delay is 450 ms: a hold of 200 ms ends before it and one of 600 ms after it. With
        // the switch off, even 10 ms gives both events.
        std::chrono::milliseconds hold;
        std::vector<std::string> events;
    } rows[] = {
        {"short hold with the switch on", true, 200ms, {}},
        {"long hold with the switch on", true, 600ms, {"start", "stop"}},
        {"short hold with the switch off", false, 10ms, {"start", "stop"}},
    };
    for (const auto &row : rows) {
        test::ManualClock clock;
        DebouncedTurn turn(clock);
        turn.press(row.debounce);
        clock.advance(row.hold);
        settle();
        turn.release();
        // Runs well past the delay: 200 + 1000 ms is beyond 450, so a start that survived the
        // cancel would show up here.
        clock.advance(1000ms);
        settle();
        EXPECT_EQ(turn.events, row.events) << row.name;
    }
}

TEST(HotkeyDebouncer, StartsTheTurnAfterTheDelayNotBefore)
{
    test::ManualClock clock;
    DebouncedTurn turn(clock);
    turn.press(true);
    clock.advance(449ms);
    settle();
    EXPECT_TRUE(turn.events.empty());
    clock.advance(1ms);
    settle();
    EXPECT_EQ(turn.events, std::vector<std::string>{"start"});
    EXPECT_FALSE(turn.debouncer.isPending());
}

TEST(HotkeyDebouncer, ASecondScheduleReplacesTheFirst)
{
    test::ManualClock clock;
    HotkeyDebouncer debouncer(clock);
    std::vector<int> ran;
    debouncer.schedule(0.45, [&] { ran.push_back(1); });
    clock.advance(100ms);
    settle();
    // Due at 100 + 450 = 550 ms. The check at 549 ms lies past the first action's 450, so an empty
    // list there shows the first was dropped.
    debouncer.schedule(0.45, [&] { ran.push_back(2); });
    clock.advance(449ms);
    settle();
    EXPECT_TRUE(ran.empty());
    clock.advance(1ms);
    settle();
    EXPECT_EQ(ran, std::vector<int>{2});
}

TEST(HotkeyDebouncer, ANegativeDelayRunsLaterNeverInsideTheCall)
{
    test::ManualClock clock;
    HotkeyDebouncer debouncer(clock);
    bool ran = false;
    bool pendingWhileRunning = true;
    debouncer.schedule(-1, [&] {
        ran = true;
        // The pending state is cleared before the action runs, so code called from the action sees
        // the debouncer as idle.
        pendingWhileRunning = debouncer.isPending();
    });
    EXPECT_FALSE(ran);
    EXPECT_EQ(clock.requestedSleeps().back(), 0ms);
    clock.advance(0ms);
    settle();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(pendingWhileRunning);
}

TEST(HudDebounceSettings, OnWhenAbsentAndAStoredFalseSurvives)
{
    test::ScopedTempDefaults temp;
    EXPECT_TRUE(HudDebounceSettings(temp.store()).enabled());
    HudDebounceSettings(temp.store()).setEnabled(false);
    // A second store on the same file sees only what was written out; the stored false must not be
    // mistaken for an absent value, which means on.
    Defaults reread(temp.iniPath());
    EXPECT_FALSE(HudDebounceSettings(reread).enabled());
}

} // namespace
