/*
 * Checks how raw key, pointer and wheel input becomes the events sent to the remote browser. One
 * group maps single key presses to text, a named key or nothing; the others feed a coalescer and
 * compare the events it hands out. The coalescer keeps pending text, a pending wheel sum, the
 * press state and send times between calls, so the steps of a test build on each other. Times are
 * passed in as plain numbers, so no test waits on a clock. One scripted session is also run
 * through two coalescers at once, to show that appending to a longer list changes neither the
 * events nor the state.
 */
#include "core/Actions/BrowserHandoff/HandoffInputCoalescer.h"
#include "tests/support/QtPrinters.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <limits>

namespace quillstead {
namespace {

using Intent = std::optional<HandoffKeyIntent>;
using Events = HandoffInputCoalescer::Events;

// Undoes the base64 and then the UTF-8 of a text event. An event without text gives an empty
// string, so a wrong event type shows up as a mismatch.
QString typedText(const HandoffInputEvent &event)
{
    return QString::fromUtf8(QByteArray::fromBase64(event.b64.value_or(QString()).toLatin1()));
}

TEST(BrowserHandoffKeyMapTest, KeyPressesBecomeTextKeysOrChords)
{
    struct Row
    {
        const char *name;
        quint16 code;
        // What the press typed with its modifiers applied. Plain and Option presses send this, so
        // the "option letter" row yields the accented letter and not the bare a.
        std::optional<QString> characters;
        // The key's letter without modifiers. The "control z" row has nothing else to go by and
        // still gives Control+z.
        std::optional<QString> unmodified;
        // Command and Control both turn into the remote side's Control. Option does so for
        // backspace but not for an arrow, and adding Shift to a chord makes it map to nothing.
        bool command, control, option, shift;
        // Empty when the press must not be passed on.
        Intent expected;
    };
    const auto key = [](const char *name) { return Intent(HandoffKeyIntent::key(QString::fromLatin1(name))); };
    const auto none = std::optional<QString>();
    // A key known by its code wins over its characters, so return gives Enter and not the text
    // "\r". Shift is kept for Tab and the left arrow but dropped for Enter and Delete. An
    // upper-case A with Command still gives the lower-case Control+a. Control characters, the
    // delete character and the private-use characters that stand for function keys must not leak
    // through as text.
    const Row rows[] = {
        {"return", 36, QStringLiteral("\r"), QStringLiteral("\r"), false, false, false, false, key("Enter")},
        {"shift return", 36, none, none, false, false, false, true, key("Enter")},
        {"keypad enter", 76, none, none, false, false, false, false, key("Enter")},
        {"shift tab", 48, none, none, false, false, false, true, key("Shift+Tab")},
        {"shift left", 123, none, none, false, false, false, true, key("Shift+ArrowLeft")},
        {"shift forward delete", 117, none, none, false, false, false, true, key("Delete")},
        {"command backspace", 51, none, none, true, false, false, false, key("Control+Backspace")},
        {"control backspace", 51, none, none, false, true, false, false, key("Control+Backspace")},
        {"option backspace", 51, none, none, false, false, true, false, key("Control+Backspace")},
        {"command shift backspace", 51, none, none, true, false, false, true, std::nullopt},
        {"command A", 0, QStringLiteral("a"), QStringLiteral("A"), true, false, false, false, key("Control+a")},
        {"control z", 6, none, QStringLiteral("z"), false, true, false, false, key("Control+z")},
        {"command c", 8, QStringLiteral("c"), QStringLiteral("c"), true, false, false, false, std::nullopt},
        {"command shift z", 6, none, QStringLiteral("z"), true, false, false, true, std::nullopt},
        {"command without characters", 6, none, none, true, false, false, false, std::nullopt},
        {"option arrow", 123, none, none, false, false, true, false, std::nullopt},
        {"option letter", 0, QStringLiteral("\u00e5"), QStringLiteral("a"), false, false, true, false,
         HandoffKeyIntent::text(QStringLiteral("\u00e5"))},
        {"space bar", 49, QStringLiteral(" "), QStringLiteral(" "), false, false, false, false,
         HandoffKeyIntent::text(QStringLiteral(" "))},
        {"function key character", 96, QStringLiteral("\uF708"), none, false, false, false, false, std::nullopt},
        {"control character", 50, QStringLiteral("\x1b"), none, false, false, false, false, std::nullopt},
        {"delete character", 50, QStringLiteral("\x7f"), none, false, false, false, false, std::nullopt},
        {"no characters", 50, none, none, false, false, false, false, std::nullopt},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(BrowserHandoffKeyMap::map(row.code, row.characters, row.unmodified, row.command, row.control,
                                            row.option, row.shift),
                  row.expected)
            << row.name;
    }
}

TEST(HandoffInputCoalescerTest, TypingIsGatheredIntoTextEventsOfAtMost200Units)
{
    HandoffInputCoalescer coalescer;
    // With 199 units the event isn't full, so the text is held and nothing comes out.
    EXPECT_TRUE(coalescer.typeChars(QString(199, QLatin1Char('a'))).isEmpty());
    // The 200th unit fills the event, which goes out at once and leaves nothing pending.
    const auto full = coalescer.typeChars(QStringLiteral("b"));
    ASSERT_EQ(full.size(), 1);
    EXPECT_EQ(typedText(full[0]), QString(199, QLatin1Char('a')) + QLatin1Char('b'));
    EXPECT_TRUE(coalescer.pendingText().isEmpty());

    // 450 units make 200, 200 and 50. Once a call has filled an event, the rest goes out with it
    // and isn't held back.
    const auto burst = coalescer.typeChars(QString(450, QLatin1Char('x')));
    ASSERT_EQ(burst.size(), 3);
    EXPECT_EQ(typedText(burst[0]).size(), 200);
    EXPECT_EQ(typedText(burst[1]).size(), 200);
    EXPECT_EQ(typedText(burst[2]).size(), 50);

    // A character of two units never straddles two events.
    const QString face = QStringLiteral("\U0001F600");
    // 201 units in all. A cut at 200 would split the pair, so the first event stops at 199 and the
    // two units of the face follow as the second.
    const auto emoji = coalescer.typeChars(QString(199, QLatin1Char('a')) + face);
    ASSERT_EQ(emoji.size(), 2);
    EXPECT_EQ(typedText(emoji[0]), QString(199, QLatin1Char('a')));
    EXPECT_EQ(typedText(emoji[1]), face);
}

TEST(HandoffInputCoalescerTest, PendingTextGoesAheadOfPressesKeysAndWheels)
{
    HandoffInputCoalescer coalescer;
    coalescer.typeChars(QStringLiteral("hi"));
    // A key that is refused doesn't push the pending text out either.
    EXPECT_TRUE(coalescer.key(QStringLiteral("F5")).isEmpty());
    EXPECT_EQ(coalescer.pendingText(), QStringLiteral("hi"));
    // The text was typed first and must arrive first, or Enter would act on a field that still
    // lacks "hi".
    const auto keyed = coalescer.key(QStringLiteral("Enter"));
    ASSERT_EQ(keyed.size(), 2);
    EXPECT_EQ(keyed[0].t, QStringLiteral("text"));
    EXPECT_EQ(keyed[1], *HandoffInputEvent::keyEvent(QStringLiteral("Enter")));

    coalescer.typeChars(QStringLiteral("a"));
    const auto clicked = coalescer.pointerDown(3, 4, QStringLiteral("left"), 1.0);
    ASSERT_EQ(clicked.size(), 2);
    EXPECT_EQ(clicked[1], HandoffInputEvent::down(3, 4, QStringLiteral("left")));

    coalescer.typeChars(QStringLiteral("b"));
    // A release goes out alone and leaves the text pending; only the press flushes it.
    EXPECT_EQ(coalescer.pointerUp(3, 4, QStringLiteral("left"), 1.1),
              Events{HandoffInputEvent::up(3, 4, QStringLiteral("left"))});
    EXPECT_EQ(coalescer.pendingText(), QStringLiteral("b"));
    // The first wheel step isn't throttled, so it goes out in this call with the pending text
    // ahead of it.
    const auto scrolled = coalescer.wheel(0, 3, 5, 6, 2.0);
    ASSERT_EQ(scrolled.size(), 2);
    EXPECT_EQ(scrolled[0].t, QStringLiteral("text"));
    EXPECT_EQ(scrolled[1], *HandoffInputEvent::wheel(0, 3, 5, 6));

    // A wheel that is no number changes nothing, pending text included.
    coalescer.typeChars(QStringLiteral("c"));
    EXPECT_TRUE(coalescer.wheel(std::numeric_limits<double>::quiet_NaN(), 1, 0, 0, 9).isEmpty());
    EXPECT_EQ(coalescer.pendingText(), QStringLiteral("c"));
}

TEST(HandoffInputCoalescerTest, DragMovesAreThrottledAndMovesWithoutAPressAreDropped)
{
    HandoffInputCoalescer coalescer;
    // No button is down, so a move produces nothing.
    EXPECT_TRUE(coalescer.pointerMove(1, 1, 5.0).isEmpty());
    // The press also starts the throttle. Moves at 10.1 and 10.2 come too soon, 10.26 goes out,
    // and 10.4 is just 0.14 after that one.
    coalescer.pointerDown(0, 0, QStringLiteral("left"), 10.0);
    Events sent;
    for (const double at : {10.1, 10.2, 10.26, 10.4}) {
        // The x coordinate is made from the time, so the 1026 expected below identifies the move
        // at 10.26.
        for (const HandoffInputEvent &event : coalescer.pointerMove(qint64(at * 100), 0, at))
            sent.append(event);
    }
    EXPECT_EQ(sent, Events{HandoffInputEvent::move(1026, 0)});
    // The release ends the drag, so even a move long after it is dropped.
    coalescer.pointerUp(0, 0, QStringLiteral("left"), 11);
    EXPECT_TRUE(coalescer.pointerMove(1, 1, 20).isEmpty());
}

TEST(HandoffInputCoalescerTest, WheelStepsAreSummedWithinTheInterval)
{
    HandoffInputCoalescer coalescer;
    // There is no earlier wheel event to wait for, so the first step goes out at once and starts
    // the interval.
    EXPECT_EQ(coalescer.wheel(0, 3, 1, 1, 1.0), Events{*HandoffInputEvent::wheel(0, 3, 1, 1)});
    // This step and the next fall 0.03 and 0.06 after the first, inside the interval, and are
    // held.
    EXPECT_TRUE(coalescer.wheel(0, 2, 2, 2, 1.03).isEmpty());
    EXPECT_TRUE(coalescer.wheel(1, 2.5, 3, 3, 1.06).isEmpty());
    EXPECT_TRUE(coalescer.hasPendingWheel());
    // The held steps add up to 0 + 1 across and 2 + 2.5 down, placed at the latest position, 3,3.
    // Rounding is left to the event builder, which gets the sum.
    EXPECT_EQ(coalescer.flushWheel(1.07), Events{*HandoffInputEvent::wheel(1, 4.5, 3, 3)});
    EXPECT_EQ(coalescer.lastWheelAt(), 1.07);
    // A flush with nothing pending must not move the last send time, or it would hold back the
    // next real step.
    EXPECT_TRUE(coalescer.flushWheel(1.5).isEmpty());
    EXPECT_EQ(coalescer.lastWheelAt(), 1.07);

    // The next call after the interval carries the sum of the calls before it.
    coalescer.wheel(0, 1, 0, 0, 1.1);
    // The step at 1.1 was held, being 0.03 after the flush at 1.07. By 1.3 the interval is over,
    // so 1 + 1 goes out at the newer position.
    EXPECT_EQ(coalescer.wheel(0, 1, 9, 9, 1.3), Events{*HandoffInputEvent::wheel(0, 2, 9, 9)});

    HandoffInputCoalescer small;
    // 0.3 rounds to 0 and makes no event. It isn't left pending, and the send time stays at its
    // starting value of minus infinity.
    EXPECT_TRUE(small.wheel(0, 0.3, 0, 0, 1.0).isEmpty());
    EXPECT_FALSE(small.hasPendingWheel());
    EXPECT_EQ(small.lastWheelAt(), -std::numeric_limits<double>::infinity());
    // Judged against the same (unset) time: goes out at once.
    EXPECT_EQ(small.wheel(0, 2, 0, 0, 1.01).size(), 1);

    HandoffInputCoalescer huge;
    // Even one such step is far beyond 64 bits, and two of them add up to infinity in a double.
    // Neither the calls nor the final flush may turn that into an event.
    EXPECT_EQ(huge.wheel(0, 1e308, 0, 0, 0).size(), 0);
    huge.wheel(0, 1e308, 0, 0, 0.01);
    huge.wheel(0, 1e308, 0, 0, 0.02);
    EXPECT_TRUE(huge.flushWheel(0.03).isEmpty());
}

// A short session of every call, each handed to `step` as a generic call on a coalescer and a list.
template <typename Step>
void everyCall(Step step)
{
    // The press and release steps capture this by reference, so `step` has to run them before
    // everyCall returns.
    const QString left = QStringLiteral("left");
    // The steps share the coalescer's state and their order matters: this text stays pending so
    // that the Tab below has something to push ahead of it. The list type is left open, so the
    // same step can fill either kind of list.
    step("type", [](auto &c, auto &out) { c.typeChars(QStringLiteral("h\u00e9"), out); });
    step("key after text", [](auto &c, auto &out) { c.key(QStringLiteral("Tab"), out); });
    step("refused key", [](auto &c, auto &out) { c.key(QStringLiteral("F5"), out); });
    step("type past 200", [](auto &c, auto &out) { c.typeChars(QString(450, QLatin1Char('x')), out); });
    step("type again", [](auto &c, auto &out) { c.typeChars(QStringLiteral("a"), out); });
    step("press after text", [&](auto &c, auto &out) { c.pointerDown(1, 2, left, 1.0, out); });
    // 0.1 after the press is inside the throttle interval; the next move, at 0.3, is past it.
    step("move too soon", [](auto &c, auto &out) { c.pointerMove(3, 4, 1.1, out); });
    step("move", [](auto &c, auto &out) { c.pointerMove(5, 6, 1.3, out); });
    step("release", [&](auto &c, auto &out) { c.pointerUp(5, 6, left, 1.4, out); });
    step("type before wheel", [](auto &c, auto &out) { c.typeChars(QStringLiteral("b"), out); });
    step("wheel after text", [](auto &c, auto &out) { c.wheel(0, 2.5, 7, 8, 2.0, out); });
    // 0.05 after the last wheel event, so this step is held for the flush that follows.
    step("wheel summed", [](auto &c, auto &out) { c.wheel(1, 1, 7, 8, 2.05, out); });
    step("wheel flushed", [](auto &c, auto &out) { c.flushWheel(2.2, out); });
    step("nothing to flush", [](auto &c, auto &out) { c.flushText(out); });
    step("type a pair", [](auto &c, auto &out) { c.typeChars(QStringLiteral("\U0001F600"), out); });
    step("flush", [](auto &c, auto &out) { c.flushText(out); });
}

// The card appends to the list a batch is sent in: what it held stays ahead, the events are those of
// the coalescer's own list, and both coalescers end each call alike.
TEST(HandoffInputCoalescerTest, AppendingToTheSendListKeepsWhatItHeld)
{
    using List = QList<HandoffInputEvent>;
    HandoffInputCoalescer own;
    HandoffInputCoalescer card;
    const HandoffInputEvent earlier = HandoffInputEvent::move(9, 9);
    // Counts the events made, so that two coalescers agreeing on nothing can't pass. The session
    // gives 13: text and Tab, three pieces of 450, text and press, a move, a release, text and
    // wheel, the flushed wheel, and the last text.
    qsizetype produced = 0;
    // The generic parameter lets one step be called twice, once with the coalescer's own list type
    // and once with a QList.
    everyCall([&](const char *name, auto call) {
        Events expected;
        call(own, expected);
        // Starts each step with one event already in the list, so overwriting it or inserting
        // before it would be noticed.
        List list{earlier};
        call(card, list);
        EXPECT_EQ(list, List{earlier} + List(expected.cbegin(), expected.cend())) << name;
        // Comparing the state after each step pins a difference to the step that caused it.
        EXPECT_EQ(card, own) << name;
        produced += expected.size();
    });
    // Not only empty answers: text, key, press, move, release and wheel events were made.
    EXPECT_GE(produced, 10);
}

TEST(HandoffInputCoalescerTest, PointsMapIntoTheViewportAndScrollDeltasIntoWebDeltas)
{
    using Point = std::pair<qint64, qint64>;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row
    {
        const char *name;
        double px, py, width, height;
        Point expected;
    };
    // The position is scaled by viewport over display: 341.5 of 683 lands on 683 of 1366. The far
    // corner would give 1366 and is held to the last pixel, 1365. Huge values must be limited
    // before the conversion to integer, which is undefined in C++ for a value that doesn't fit. A
    // display side that is zero, negative or not a number sends the whole point to 0,0, not just
    // that axis.
    const Row rows[] = {
        {"middle", 341.5, 192, 683, 384, {683, 384}},   {"bottom-right corner", 683, 384, 683, 384, {1365, 767}},
        {"negative", -10, -0.2, 683, 384, {0, 0}},      {"no width", 10, 10, 0, 384, {0, 0}},
        {"no height", 10, 10, 683, -1, {0, 0}},         {"beyond 64 bits", 1e300, -1e300, 683, 384, {1365, 0}},
        {"not a number", nan, inf, 683, 384, {0, 767}}, {"display not a number", 1, 1, nan, 384, {0, 0}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(HandoffInputCoalescer::viewportPoint(row.px, row.py, row.width, row.height, 1366, 768), row.expected)
            << row.name;
    // An empty viewport has no last pixel, and the result must be 0 and not -1.
    EXPECT_EQ(HandoffInputCoalescer::viewportPoint(5, 5, 10, 10, 0, 0), Point(0, 0));

    // Both kinds of delta change sign. With true the size is kept, and with false it is multiplied
    // by 16. Infinity and not-a-number become 0, so they can't spoil a running sum.
    EXPECT_EQ(HandoffInputCoalescer::webWheelDelta(1.5, true), -1.5);
    EXPECT_EQ(HandoffInputCoalescer::webWheelDelta(1, false), -16);
    EXPECT_EQ(HandoffInputCoalescer::webWheelDelta(inf, true), 0);
    EXPECT_EQ(HandoffInputCoalescer::webWheelDelta(nan, false), 0);
}

} // namespace
} // namespace quillstead
