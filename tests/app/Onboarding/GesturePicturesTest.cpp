/*
 * Checks the small pictures of the gesture step without a whole screen around them: the keyboard
 * map, the two keycaps, the level meter and the microphone strip. The map tests feed a phase and
 * two key chords to static functions and compare the keys and captions that come back, using
 * helpers that flatten rows into short texts. The widget tests build a widget directly and read
 * its state, its colours or its rendered pixels. The strip tests share a fixture whose manual
 * clock and live level stand in for a capture.
 */
#include "app/Onboarding/GestureKeyboardMap.h"
#include "app/Onboarding/HoldKeycap.h"
#include "app/Onboarding/HotkeyKeycap.h"
#include "app/Onboarding/LevelMeter.h"
#include "app/Onboarding/MicCheckStrip.h"
#include "app/Onboarding/OnboardingLook.h"
#include "app/Services/Voice/Microphone.h"
#include "platform/Audio/AudioInput.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TempFixtures.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace std::chrono_literals;

namespace {

using Key = GestureKeyboardMap::Key;
using Look = Key::Look;

// The keys that can be hot keys, as (text, look, active): the home and shift rows' modifiers and
// the bottom row's keys but the space bar.
struct Lit
{
    // Tests index into this by position, 6 for AltGr and 7 for the right Super key, so a change of
    // order here or in litSlots must reach them too.
    std::vector<Key> slots; // caps, left shift, right shift, left ctrl, left super, left alt, altgr,
                            // right super, right ctrl in that order
};

// Picks keys by their place in the drawn rows, not by their text: the first key of row 1, both
// ends of row 2, then six keys of row 3. A key added to one of these rows shifts what the slots
// mean.
Lit litSlots(const GestureKeyboardMap::Inputs &in)
{
    const auto rows = GestureKeyboardMap::rows(in);
    Lit lit;
    lit.slots.push_back(rows[1].front());
    lit.slots.push_back(rows[2].front());
    lit.slots.push_back(rows[2].back());
    // Index 3 is the space bar and is left out, so row index 4 (AltGr) lands in slot 6 and index 5
    // (right Super) in slot 7.
    for (std::size_t i : {0u, 1u, 2u, 4u, 5u, 6u})
        lit.slots.push_back(rows[3][i]);
    return lit;
}

// Turns keys into strings that compare easily: an active key gets " *" after its text, so "Alt ask
// *" is the lit key of the current phase. With hotOnly, keys of the plain look are dropped and the
// order of the rest is kept.
std::vector<QString> texts(const std::vector<Key> &keys, bool hotOnly)
{
    std::vector<QString> out;
    for (const Key &k : keys) {
        if (!hotOnly || k.look != Look::plain)
            out.push_back(k.text + (k.active ? QStringLiteral(" *") : QString()));
    }
    return out;
}

std::vector<QString> hotTexts(const GestureKeyboardMap::Inputs &in)
{
    return texts(litSlots(in).slots, true);
}

TEST(GestureKeyboardMapTest, HotKeysAndCaptionByPhaseAndKeys)
{
    // Inputs are the phase, the assistant chord, the dictation chord and their two labels. The
    // phase decides which hot key is active and which one the caption speaks of: with the same
    // default keys, phase 1 stars "Alt ask" and phase 2 stars "Super dictate". A chord that has no
    // key among the slots just leaves its entry out of the expected list, while the caption still
    // names it or its place.
    const struct
    {
        const char *name;
        GestureKeyboardMap::Inputs inputs;
        std::vector<QString> hot; // "*": the active look
        QString caption;
    } cases[] = {
        {"defaults, phase 1",
         {1, {XKB_KEY_Alt_R}, {XKB_KEY_Super_R}, QStringLiteral("Alt"), QStringLiteral("Super")},
         {QStringLiteral("Alt ask *"), QStringLiteral("Super dictate")},
         QStringLiteral("YOUR ONDI KEY — RIGHT OF THE SPACEBAR")},
        {"defaults, phase 2",
         {2, {XKB_KEY_Alt_R}, {XKB_KEY_Super_R}, QStringLiteral("Alt"), QStringLiteral("Super")},
         {QStringLiteral("Alt ask"), QStringLiteral("Super dictate *")},
         QStringLiteral("YOUR DICTATION KEY — RIGHT OF THE SPACEBAR")},
        {"F5 dictation lights nothing and says where F5 is",
         {2, {XKB_KEY_Alt_R}, {XKB_KEY_F5}, QStringLiteral("Alt"), QStringLiteral("F5")},
         {QStringLiteral("Alt ask")},
         QStringLiteral("YOUR DICTATION KEY — F5, IN THE TOP ROW")},
        {"right control has its key on a PC keyboard",
         {2, {XKB_KEY_Alt_R}, {XKB_KEY_Control_R}, QStringLiteral("Alt"), QStringLiteral("Ctrl")},
         {QStringLiteral("Alt ask"), QStringLiteral("Ctrl dictate *")},
         QStringLiteral("YOUR DICTATION KEY — RIGHT OF THE SPACEBAR")},
        {"Fn has no key on a PC keyboard",
         {1, {XKB_KEY_XF86Fn}, {XKB_KEY_Super_R}, QStringLiteral("fn"), QStringLiteral("Super")},
         {QStringLiteral("Super dictate")},
         QStringLiteral("YOUR ONDI KEY — LEFT OF THE SPACEBAR")},
        {"caps lock as the assistant key",
         {1, {XKB_KEY_Caps_Lock}, {XKB_KEY_Super_R}, QStringLiteral("Caps"), QStringLiteral("Super")},
         {QStringLiteral("Caps ask *"), QStringLiteral("Super dictate")},
         QStringLiteral("YOUR ONDI KEY — CAPS LOCK")},
        {"left shift lights only the left shift",
         {1, {XKB_KEY_Shift_L}, {XKB_KEY_Super_R}, QStringLiteral("Shift"), QStringLiteral("Super")},
         {QStringLiteral("Shift ask *"), QStringLiteral("Super dictate")},
         QStringLiteral("YOUR ONDI KEY — LEFT SHIFT")},
        {"a combo lights nothing",
         {1, {XKB_KEY_k, {KeyModifiers::super}}, {XKB_KEY_Super_R}, QStringLiteral("Super+K"), QStringLiteral("Super")},
         {QStringLiteral("Super dictate")},
         QStringLiteral("YOUR ONDI KEY — SUPER+K")},
    };
    // Both answers come from the same inputs, so a row fails if the lit keys and the caption stop
    // agreeing with the table; the name in the message tells which row it was.
    for (const auto &c : cases) {
        EXPECT_EQ(hotTexts(c.inputs), c.hot) << c.name;
        EXPECT_EQ(GestureKeyboardMap::caption(c.inputs), c.caption) << c.name;
    }
    // The text list above only tells plain keys from hot ones, so the two hot looks are checked
    // here on their own: light for the assistant key, dark for the dictation key.
    const auto lit = litSlots({1, {XKB_KEY_Alt_R}, {XKB_KEY_Super_R}, QStringLiteral("Alt"), QStringLiteral("Super")});
    EXPECT_EQ(lit.slots[6].look, Look::light) << "AltGr, the right Alt key";
    EXPECT_EQ(lit.slots[7].look, Look::dark) << "the right Super key";
}

// With no hot key on them the modifiers show what a PC keyboard prints; Caps Lock its cap, as when
// it is the hot key ("Caps ask"): a word beside the other words, never a symbol among them.
TEST(GestureKeyboardMapTest, DrawsAPcBottomRow)
{
    // Neither chord has a key in the bottom row, a combo and a function key, so the whole row
    // shows its plain texts. The empty string in the fourth place is the space bar.
    const auto rows = GestureKeyboardMap::rows(
        {1, {XKB_KEY_k, {KeyModifiers::super}}, {XKB_KEY_F5}, QStringLiteral("Super+K"), QStringLiteral("F5")});
    EXPECT_EQ(texts(rows[3], false),
              (std::vector<QString>{QStringLiteral("Ctrl"), QStringLiteral("Super"), QStringLiteral("Alt"), QString(),
                                    QStringLiteral("AltGr"), QStringLiteral("Super"), QStringLiteral("Ctrl")}));
    EXPECT_EQ(texts(litSlots({1, {XKB_KEY_k, {KeyModifiers::super}}, {XKB_KEY_F5}, {}, {}}).slots, false).front(),
              QStringLiteral("Caps"));
}

// A function key as a hot key: the map draws F1 to F12 above the letters and lights it there, so the
// caption's "in the top row" points at a drawn key; other keys draw no such row.
TEST(GestureKeyboardMapTest, AFunctionKeyLightsInTheFunctionRow)
{
    // The row appears when either chord is a bare function key from F1 to F12, whichever phase is
    // current; the phase only decides which key is active. F5 as the dictation key is therefore
    // drawn in phase 1 too, without the star.
    const struct
    {
        const char *name;
        GestureKeyboardMap::Inputs inputs;
        std::vector<QString> hot; // empty: no function row
    } cases[] = {
        {"F5 dictation, phase 2",
         {2, {XKB_KEY_Alt_R}, {XKB_KEY_F5}, QStringLiteral("Alt"), QStringLiteral("F5")},
         {QStringLiteral("F5 dictate *")}},
        {"F5 dictation, phase 1: drawn, not lit",
         {1, {XKB_KEY_Alt_R}, {XKB_KEY_F5}, QStringLiteral("Alt"), QStringLiteral("F5")},
         {QStringLiteral("F5 dictate")}},
        {"F9 and F12",
         {1, {XKB_KEY_F9}, {XKB_KEY_F12}, QStringLiteral("F9"), QStringLiteral("F12")},
         {QStringLiteral("F9 ask *"), QStringLiteral("F12 dictate")}},
        {"the default keys",
         {1, {XKB_KEY_Alt_R}, {XKB_KEY_Super_R}, QStringLiteral("Alt"), QStringLiteral("Super")},
         {}},
        {"F13 is on no drawn row",
         {1, {XKB_KEY_F13}, {XKB_KEY_Super_R}, QStringLiteral("F13"), QStringLiteral("Super")},
         {}},
        {"Ctrl+F5 is a combo",
         {1,
          {XKB_KEY_F5, {KeyModifiers::control}},
          {XKB_KEY_Super_R},
          QStringLiteral("Ctrl+F5"),
          QStringLiteral("Super")},
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Key> top = GestureKeyboardMap::functionRow(c.inputs);
        EXPECT_EQ(texts(top, true), c.hot);
        // The row is whole or absent: one function key as a hot key brings all twelve.
        EXPECT_EQ(top.size(), c.hot.empty() ? 0u : 12u);
        GestureKeyboardMap map(c.inputs, nullptr);
        // Padding, keys and gaps give the least height: 28 + 34 * 4 + 7 * 3 = 185 with four rows,
        // and 28 + 34 * 5 + 7 * 4 = 226 once the function row is added.
        EXPECT_GE(map.sizeHint().height(), int(14 * 2 + 34 * (c.hot.empty() ? 4 : 5) + 7 * (c.hot.empty() ? 3 : 4)));
    }
}

TEST(GestureKeyboardMapTest, PositionWords)
{
    // The modifiers beside the space bar share a side, keys at the edge are named themselves, and
    // function keys name their row. A chord with modifiers is spelled out instead, even when its
    // key has a place of its own: F5 alone would be in the top row, but with Control it is
    // "CTRL+F5".
    const std::pair<KeyChord, const char *> cases[] = {
        {{XKB_KEY_Super_R}, "RIGHT OF THE SPACEBAR"},
        {{XKB_KEY_Alt_R}, "RIGHT OF THE SPACEBAR"},
        {{XKB_KEY_Control_R}, "RIGHT OF THE SPACEBAR"},
        {{XKB_KEY_Super_L}, "LEFT OF THE SPACEBAR"},
        {{XKB_KEY_Alt_L}, "LEFT OF THE SPACEBAR"},
        {{XKB_KEY_Control_L}, "LEFT OF THE SPACEBAR"},
        {{XKB_KEY_XF86Fn}, "LEFT OF THE SPACEBAR"},
        {{XKB_KEY_Shift_L}, "LEFT SHIFT"},
        {{XKB_KEY_Caps_Lock}, "CAPS LOCK"},
        {{XKB_KEY_Shift_R}, "RIGHT SHIFT"},
        {{XKB_KEY_F1}, "F1, IN THE TOP ROW"},
        {{XKB_KEY_F5, {KeyModifiers::control}}, "CTRL+F5"},
        {{XKB_KEY_s, {KeyModifiers::control | KeyModifiers::super}}, "CTRL+SUPER+S"},
    };
    for (const auto &[code, words] : cases)
        EXPECT_EQ(GestureKeyboardMap::hint(code), QString::fromUtf8(words)) << words;
}

// Keys share the row; the space bar never drops under 120 points.
TEST(GestureKeyboardMapTest, RowWidths)
{
    const auto rows = GestureKeyboardMap::rows({});
    // An equal share of 400 would be (400 - 42) / 7, about 51, so the space bar takes its floor of
    // 120 and the other six split what is left: 238 / 6, about 39.7 each.
    const auto bottom = GestureKeyboardMap::keyWidths(rows[3], 400);
    EXPECT_DOUBLE_EQ(bottom[3], 120);
    EXPECT_NEAR(bottom[0], (400 - 6 * 7 - 120) / 6.0, 0.001);
    // Here an equal share is (1200 - 42) / 7, about 165, which is above the floor, so the space
    // bar is as wide as its neighbours.
    const auto wide = GestureKeyboardMap::keyWidths(rows[3], 1200);
    EXPECT_NEAR(wide[3], wide[0], 0.001);
    // Ten keys and nine gaps of 7 fill the row exactly: (563 - 63) / 10 gives 50 for each key.
    const auto letters = GestureKeyboardMap::keyWidths(rows[0], 563);
    EXPECT_NEAR(letters[0] * 10 + 9 * 7, 563, 0.001);

    GestureKeyboardMap map({}, nullptr);
    EXPECT_GE(map.sizeHint().height(), int(14 * 2 + 34 * 4 + 7 * 3));
}

TEST(HoldKeycapTest, Looks)
{
    // Success wins over holding for both the text and the caption, as the last row shows with both
    // flags set, yet holding() still reports the press.
    const struct
    {
        bool holding, done;
        const char *text, *caption;
    } cases[] = {
        {false, false, "Alt", "HOLD ME"},
        {true, false, "Alt", "LISTENING…"},
        {false, true, "✓", "GOT IT"},
        {true, true, "✓", "GOT IT"},
    };
    for (const auto &c : cases) {
        HoldKeycap cap(QStringLiteral("Alt"), c.holding, c.done);
        EXPECT_EQ(cap.keyText(), QString::fromUtf8(c.text));
        EXPECT_EQ(cap.caption(), QString::fromUtf8(c.caption));
        EXPECT_EQ(cap.holding(), c.holding) << "the pressed look stays with success";
        EXPECT_EQ(cap.width(), 76);
        EXPECT_GE(cap.minimumHeight(), 84);
    }
}

// Under the key lies its base, a solid darker shade of the key itself: a translucent grey band
// reads as a slab the key stands on, on whatever ground the card has.
TEST(KeycapBaseTest, TheBandUnderTheKeyIsADarkerShadeOfTheKey)
{
    // The widget must have its final size before the grab, because the two sample points are given
    // in widget coordinates. Both points have to fall on flat colour, clear of the text and the
    // rounded corners, or the comparison says nothing about the key and its base.
    const auto check = [](QWidget &cap, QPoint key, QPoint base, const char *name) {
        cap.resize(cap.sizeHint());
        const QImage picture = cap.grab().toImage();
        const QColor keyColour = picture.pixelColor(key);
        const QColor baseColour = picture.pixelColor(base);
        EXPECT_EQ(baseColour.alpha(), 255) << name;
        EXPECT_LT(baseColour.lightness(), keyColour.lightness()) << name;
        // The key's own hue: its blue over red and green stays.
        EXPECT_GT(baseColour.blue(), baseColour.red()) << name;
        EXPECT_GT(baseColour.blue(), baseColour.green()) << name;
    };
    HoldKeycap hold(QStringLiteral("Alt"), false, false);
    hold.resize(hold.sizeHint());
    // The lowest 12 points of the widget lie below the key's bottom edge. Sampling 3 above that
    // edge hits the key, and 5 below it hits the base.
    const int holdBottom = hold.sizeHint().height() - 12;
    check(hold, {10, holdBottom - 3}, {hold.sizeHint().width() / 2, holdBottom + 5}, "hold keycap");
    HotkeyKeycap hotkey(KeyChord{XKB_KEY_Alt_R}, 96);
    // The key is 96 tall here, so y = 90 is still on it and y = 102 is on the band below.
    check(hotkey, {10, 90}, {48, 96 + 6}, "hot-key keycap");
}

TEST(LevelMeterTest, FillClampsAndTurnsAccentAtTheHeardLevel)
{
    // The fill is the level, held between 0 and 1, times 120: 0.1 gives 12 and 0.25 gives 30,
    // while -0.5 stops at 0 and 1.7 at the full 120. The colour changes somewhere above 0.1 and no
    // later than 0.25.
    const struct
    {
        float level;
        qreal width;
        bool accent;
    } cases[] = {{-0.5f, 0, false}, {0.1f, 12, false}, {0.25f, 30, true}, {1.7f, 120, true}};
    for (const auto &c : cases) {
        LevelMeter meter(c.level);
        EXPECT_NEAR(meter.fillWidth(), c.width, 0.001) << c.level;
        EXPECT_EQ(meter.fillColor(), c.accent ? OnbColor::accent() : OnbColor::muted()) << c.level;
    }
}

// Members are built in the order they are declared and destroyed in reverse, and each one refers
// to those above it: the store to the input and the defaults, the live level to the clock, the
// strip to both the store and the live level. Moving the strip up would hand it references to
// objects not yet built.
class MicCheckStripTest : public ::testing::Test
{
protected:
    test::ScopedTempDefaults temp;
    test::ManualClock clock;
    NullAudioInput input;
    MicrophoneStore store{input, temp.store()};
    MicLiveLevel live{clock};
    MicCheckStrip strip{store, live};
};

TEST_F(MicCheckStripTest, SecondRowFollowsTheCheck)
{
    EXPECT_EQ(strip.listeningText(), QStringLiteral("Listening on: your default microphone"));
    EXPECT_FALSE(strip.showsSecondRow());

    live.begin();
    EXPECT_TRUE(strip.showsSecondRow());
    EXPECT_EQ(strip.verdict(), QString());
    // Too quiet to count as heard. The hint comes only after three seconds have passed on the
    // manual clock and tick() has looked at it; before that the verdict is empty.
    live.ingest(0.1f);
    clock.advance(3s);
    live.tick();
    EXPECT_EQ(strip.verdict(), QStringLiteral("Not hearing you? You're using your default microphone"));
    // A loud enough level replaces the hint at once, with no further tick.
    live.ingest(0.25f);
    EXPECT_EQ(strip.verdict(), QStringLiteral("We hear you ✓"));
    EXPECT_FLOAT_EQ(strip.meter().level(), 0.25f);
    EXPECT_EQ(strip.meter().fillColor(), OnbColor::accent());

    // Ending the capture drops the meter to 0 but leaves the verdict standing; the next begin() is
    // what clears it.
    live.end();
    EXPECT_TRUE(strip.showsSecondRow()) << "the last verdict stays after the capture";
    EXPECT_EQ(strip.verdict(), QStringLiteral("We hear you ✓"));
    EXPECT_FLOAT_EQ(strip.meter().level(), 0);
    live.begin();
    EXPECT_EQ(strip.verdict(), QString());
}

TEST_F(MicCheckStripTest, LongNameStaysOnOneLineElidedInTheMiddle)
{
    const QString name = QStringLiteral("USB Audio Interface with a remarkably long product name, channel 1 and 2");
    store.noteActive(name);
    // The width is fixed and small enough that the name cannot fit on one line, which is what
    // makes the label shorten it.
    strip.resize(560, strip.sizeHint().height());
    strip.show();
    // The strip keeps the full name; only the label's text is cut, so the two must be checked
    // separately.
    EXPECT_EQ(strip.micName(), name);
    auto *label = strip.findChild<QLabel *>(QStringLiteral("micListening"));
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->wordWrap());
    EXPECT_TRUE(label->text().contains(QStringLiteral("…")));
    EXPECT_TRUE(label->text().startsWith(QStringLiteral("Listening on:")));
    // With the start and the end both still there, the ellipsis can only stand in the middle,
    // where it keeps the channel numbers readable.
    EXPECT_TRUE(label->text().endsWith(QStringLiteral("and 2")));
}

} // namespace
