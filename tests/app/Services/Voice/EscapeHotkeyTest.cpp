/*
 * Exercises an Escape hotkey that hears a press in two ways: through key grabs, one per modifier
 * mask, and through a passive monitor. Both lead to onPress, and a short window measured on the
 * manual clock merges two reports of the same press. Grabs and monitor exist only between
 * registerKey() and unregisterKey(). The answers to grab requests arrive later through the event
 * loop, so tests about refusals call settle() before they read the log.
 */
#include "app/Services/Voice/EscapeHotkey.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScriptedKeySource.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace std::chrono_literals;

namespace {

// Marks the grabs that belong to this hotkey; events under another signature must be ignored, even
// with an id it uses itself.
constexpr quint32 sig = EscapeHotkey::signature;
using Reg = test::ScriptedKeySource::Registration;

class EscapeHotkeyTest : public ::testing::Test
{
protected:
    test::ManualClock clock;
    test::ScriptedKeySource keys;
    // Takes the key source and the clock declared above it, so they have to come first and be
    // destroyed last.
    EscapeHotkey escape{keys, clock};
    test::LogCapture log{"com.quillstead.hotkey"};
    int presses = 0;

    void SetUp() override
    {
        // The return value says whether something was cancelled, and it shows up in the log as
        // cancelled=true.
        escape.onPress = [this] {
            ++presses;
            return true;
        };
    }
    // Sends a key press down the grab path and returns whether a grab took it; false means that no
    // active grab matches this mask.
    bool grabbedEscape(KeyModifiers mask) { return keys.grabbed(XKB_KEY_Escape, mask, true); }
    // The grabs' answers.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // The monitor path, which carries the held modifiers along but needs no grab.
    void monitorEscape(KeyModifiers held = {}) { keys.monitoredDown(XKB_KEY_Escape, held); }
};

TEST_F(EscapeHotkeyTest, GrabsFiveMasksOnceAndOnlyWhileArmed)
{
    EXPECT_TRUE(keys.active.empty());
    escape.registerKey();
    // The second call must add nothing: registered still lists five entries, with ids 1 to 5 in
    // mask order.
    escape.registerKey();
    const std::vector<Reg> five{{sig, 1, XKB_KEY_Escape, {}},
                                {sig, 2, XKB_KEY_Escape, {KeyModifiers::super}},
                                {sig, 3, XKB_KEY_Escape, {KeyModifiers::alt}},
                                {sig, 4, XKB_KEY_Escape, {KeyModifiers::control}},
                                {sig, 5, XKB_KEY_Escape, {KeyModifiers::shift}}};
    EXPECT_EQ(keys.registered, five);
    EXPECT_EQ(keys.monitored, std::set<Keysym>{XKB_KEY_Escape});
    // In a group of their own: coming and going with each turn, they must not touch the hold keys.
    const GlobalKeySource::HotKeyDescription stop{QStringLiteral("stop"), QStringLiteral("Stop Ondi"),
                                                  QStringLiteral("stop"), QStringLiteral("Ondi: Escape")};
    for (const Reg &grab : five)
        EXPECT_EQ(keys.descriptions[std::pair(sig, grab.id)], stop) << grab.id;

    escape.unregisterKey();
    EXPECT_TRUE(keys.active.empty());
    EXPECT_TRUE(keys.monitored.empty());
    EXPECT_FALSE(grabbedEscape({}));
    monitorEscape();
    EXPECT_EQ(presses, 0) << "a disarmed monitor delivers nothing";

    escape.registerKey();
    // Arming again uses the same five ids, so nothing is left over from the first round.
    EXPECT_EQ(keys.active, five);
    settle();
    EXPECT_TRUE(log.messages().filter(QStringLiteral("Esc hotkey")).isEmpty()) << "every grab answered ok";
}

TEST_F(EscapeHotkeyTest, OnePressSeenByBothPathsCancelsOnce)
{
    escape.registerKey();
    EXPECT_TRUE(grabbedEscape({KeyModifiers::shift}));
    // Well inside the merging window, as when the grab and the monitor both report one physical
    // press.
    clock.advance(30ms);
    monitorEscape({KeyModifiers::shift});
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(
        log.messages().contains(QStringLiteral("Esc via eventMonitor coalesced (duplicate of the other path)")));
    EXPECT_TRUE(log.messages().contains(QStringLiteral("Esc via carbonHotKey → cancelled=true")));
}

TEST_F(EscapeHotkeyTest, TheCoalescingWindowIsAQuarterSecond)
{
    // The two gaps lie on either side of 250 ms: 200 ms merges into one press, 300 ms counts as
    // two.
    const struct
    {
        const char *name;
        std::chrono::milliseconds gap;
        int presses;
    } rows[] = {{"0.2 s apart", 200ms, 1}, {"0.3 s apart", 300ms, 2}};
    for (const auto &row : rows) {
        // The clock stands still between rows, so arming afresh is what clears the window. Without
        // it the second row's first press would merge with the last one of the first row and the
        // count would be 1, not 2.
        escape.unregisterKey();
        escape.registerKey();
        presses = 0;
        monitorEscape();
        clock.advance(row.gap);
        monitorEscape();
        EXPECT_EQ(presses, row.presses) << row.name;
    }
}

// Both presses fall at the same clock time, so the second one counts only because disarming and
// arming again forgets the first.
TEST_F(EscapeHotkeyTest, ReArmingAcceptsAtOnce)
{
    escape.registerKey();
    monitorEscape();
    escape.unregisterKey();
    escape.registerKey();
    monitorEscape();
    EXPECT_EQ(presses, 2);
}

// Neither path may react: the monitor does see this combination, so it has to filter it by
// modifiers itself.
TEST_F(EscapeHotkeyTest, SuperAltEscapeNeverCancels)
{
    escape.registerKey();
    monitorEscape({KeyModifiers::super | KeyModifiers::alt});
    EXPECT_EQ(presses, 0);
    EXPECT_FALSE(grabbedEscape({KeyModifiers::super | KeyModifiers::alt})) << "no grab holds Super and Alt";
}

TEST_F(EscapeHotkeyTest, WithEveryGrabRefusedTheMonitorStillServes)
{
    // Refuses each mask the hotkey will ask for, so that the monitor is the one path left.
    for (const KeyModifiers mask : HudCancelPolicy::escapeModifierMasks)
        keys.refusals[{XKB_KEY_Escape, mask.bits}] = 10;
    escape.registerKey();
    settle();
    EXPECT_TRUE(log.messages().contains(
        QStringLiteral("Esc hotkey registration failed for every modifier mask; monitor-only fallback")));
    EXPECT_TRUE(log.messages().contains(QStringLiteral("Esc hotkey mask 8 unavailable (status=10)")));
    monitorEscape();
    EXPECT_EQ(presses, 1);
}

// The press is still seen and logged, but with no callback the result is false, and the empty
// function must not be called.
TEST_F(EscapeHotkeyTest, WithoutACallbackNothingIsCancelled)
{
    escape.onPress = nullptr;
    escape.registerKey();
    monitorEscape();
    EXPECT_TRUE(log.messages().contains(QStringLiteral("Esc via eventMonitor → cancelled=false")));
}

// Refusals answered after the panel closed and opened again belong to no current arming.
TEST_F(EscapeHotkeyTest, AnswersOfAnEarlierArmingAreDropped)
{
    for (const KeyModifiers mask : HudCancelPolicy::escapeModifierMasks)
        keys.refusals[{XKB_KEY_Escape, mask.bits}] = 10;
    escape.registerKey();
    escape.unregisterKey();
    // Lets the refusals arrive while nothing is armed. They must leave no message, although the
    // same refusals are logged while armed.
    settle();
    EXPECT_TRUE(log.messages().isEmpty());
    EXPECT_FALSE(grabbedEscape({}));
    // The second arming is accepted throughout, so a failure message after this point could only
    // come from the first one.
    keys.refusals.clear();
    escape.registerKey();
    settle();
    EXPECT_TRUE(log.messages().isEmpty());
    EXPECT_TRUE(grabbedEscape({}));
    EXPECT_EQ(presses, 1);
}

TEST_F(EscapeHotkeyTest, OtherOwnersGrabsAndReleasesPassBy)
{
    escape.registerKey();
    // Emitted directly at the signal, past the grab bookkeeping: first a press with another
    // owner's signature, then a release under its own. Neither may count.
    Q_EMIT keys.hotKey(sig + 1, 1, true);
    Q_EMIT keys.hotKey(sig, 1, false);
    EXPECT_EQ(presses, 0);
}

} // namespace
