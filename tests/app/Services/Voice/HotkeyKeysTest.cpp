/*
 * Tests which keys may serve as a hot key and how they are stored, named and captured. The
 * functions share the KeyChord, a key symbol with a set of modifiers: decodeStored makes one from
 * a stored number, validate makes one from a key press, and label puts it into words that keycap
 * then shortens. HotkeyCaptureMachine keeps state between events, so its test replays whole
 * sequences in order.
 */
#include "app/Services/Voice/HotkeyKeys.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

using HotkeyKeySpec::Binding;
using HotkeyKeySpec::Reject;

const KeyModifiers none{};
const KeyModifiers shift{KeyModifiers::shift};
const KeyModifiers super{KeyModifiers::super};
const KeyModifiers superShift{KeyModifiers::super | KeyModifiers::shift};
const KeyModifiers alt{KeyModifiers::alt};
const KeyModifiers control{KeyModifiers::control};

// Turns either outcome into text, so a failed comparison prints words. Chords are compared by
// their label and refusals by their message; the prefix keeps the two kinds apart.
std::string describe(const HotkeyCaptureOutcome &outcome)
{
    if (const auto *binding = std::get_if<Binding>(&outcome))
        return "binding " + HotkeyKeySpec::label(binding->chord).toStdString();
    return "reject " + std::get<Reject>(outcome).message.toStdString();
}

TEST(HotkeyKeySpec, DecodeStoredKeepsOnlyValidBindings)
{
    const struct
    {
        const char *name;
        // Twelve bits count: the low byte is the key and the four above it the modifiers. 0xF7D is
        // key 0x7D, the down arrow, with all four set. 4096 needs a thirteenth bit and is refused,
        // not cut down to fit.
        qint64 raw;
        std::optional<KeyChord> decoded;
    } rows[] = {
        {"absent key reads 0", 0, std::nullopt},
        {"negative", -5, std::nullopt},
        {"right option", 61, KeyChord{XKB_KEY_Alt_R}},
        {"modifier key with the command bit", 0x13D, std::nullopt},
        {"command shift K", 0x328, KeyChord{XKB_KEY_k, superShift}},
        {"every modifier bit on the down arrow", 0xF7D, KeyChord{XKB_KEY_Down, KeyModifiers::chord()}},
        {"a code no PC key matches", 4095, std::nullopt},
        {"bits 12 and up", 4096, std::nullopt},
        {"F5", 96, KeyChord{XKB_KEY_F5}},
        {"Fn, kept by another device: a key that would never fire here", 63, std::nullopt},
    };
    for (const auto &row : rows)
        EXPECT_EQ(HotkeyKeySpec::decodeStored(row.raw), row.decoded) << row.name;
}

TEST(HotkeyKeySpec, LabelsAndSymbols)
{
    const struct
    {
        KeyChord chord;
        // Letters are shown in upper case although the key symbol is lower case: k with Super and
        // Shift reads Shift+Super+K. KP_Add appears under the name of its key symbol.
        QString label;
        // In these rows a symbol goes with a modifier key on its own; ordinary keys and combos
        // have none and must be shown by their label.
        std::optional<QString> symbol;
    } rows[] = {
        {{XKB_KEY_k, superShift}, QStringLiteral("Shift+Super+K"), std::nullopt},
        {{XKB_KEY_F5, super}, QStringLiteral("Super+F5"), std::nullopt},
        {{XKB_KEY_F5}, QStringLiteral("F5"), std::nullopt},
        // Keys the stored codes lack still have names.
        {{XKB_KEY_Pause}, QStringLiteral("Pause"), std::nullopt},
        {{XKB_KEY_Print, control}, QStringLiteral("Ctrl+Print"), std::nullopt},
        {{XKB_KEY_KP_Add}, QStringLiteral("KP_Add"), std::nullopt},
        {{XKB_KEY_XF86Fn}, QStringLiteral("Fn"), QStringLiteral("globe")},
        {{XKB_KEY_Alt_R}, QStringLiteral("Right Alt"), QStringLiteral("option")},
        {{XKB_KEY_Super_R}, QStringLiteral("Right Super"), QStringLiteral("command")},
        {{XKB_KEY_Caps_Lock}, QStringLiteral("Caps Lock"), QStringLiteral("capslock")},
        {{XKB_KEY_Control_R}, QStringLiteral("Right Ctrl"), QStringLiteral("control")},
        // Modifiers keep their order whatever the bits: Ctrl, Alt, Shift, Super.
        {{XKB_KEY_a, KeyModifiers::chord()}, QStringLiteral("Ctrl+Alt+Shift+Super+A"), std::nullopt},
        {{XKB_KEY_Prior, alt}, QStringLiteral("Alt+Page Up"), std::nullopt},
        {{XKB_KEY_BackSpace, alt}, QStringLiteral("Alt+Backspace"), std::nullopt},
        {{XKB_KEY_grave}, QStringLiteral("`"), std::nullopt},
        {{XKB_KEY_backslash}, QStringLiteral("\\"), std::nullopt},
        {{XKB_KEY_Left}, QStringLiteral("←"), std::nullopt},
        {{XKB_KEY_KP_Enter}, QStringLiteral("Enter"), std::nullopt},
        {{XKB_KEY_Delete}, QStringLiteral("Delete"), std::nullopt},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(HotkeyKeySpec::label(row.chord), row.label) << row.label.toStdString();
        EXPECT_EQ(HotkeyKeySpec::symbol(row.chord), row.symbol) << row.label.toStdString();
    }
}

// Each modifier key is named after its PC key, and its cap shows that key's word.
TEST(HotkeyKeySpec, ModifierKeysHaveTheirPcNamesAndCaps)
{
    const struct
    {
        Keysym key;
        const char *label;
        // The cap drops the side, so both Shift keys show "Shift". Caps Lock is cut to "Caps", and
        // Fn is written in lower case.
        const char *keycap;
    } rows[] = {
        {XKB_KEY_Super_R, "Right Super", "Super"}, {XKB_KEY_Super_L, "Left Super", "Super"},
        {XKB_KEY_Shift_L, "Left Shift", "Shift"},  {XKB_KEY_Caps_Lock, "Caps Lock", "Caps"},
        {XKB_KEY_Alt_L, "Left Alt", "Alt"},        {XKB_KEY_Control_L, "Left Ctrl", "Ctrl"},
        {XKB_KEY_Shift_R, "Right Shift", "Shift"}, {XKB_KEY_Alt_R, "Right Alt", "Alt"},
        {XKB_KEY_Control_R, "Right Ctrl", "Ctrl"}, {XKB_KEY_XF86Fn, "Fn", "fn"},
    };
    for (const auto &row : rows) {
        const QString label = HotkeyKeySpec::label({row.key});
        EXPECT_EQ(label, QString::fromUtf8(row.label)) << row.label;
        // The cap is worked out from the label's text, not from the key, so a modifier key's label
        // cannot be reworded without checking its cap too.
        EXPECT_EQ(HotkeyHints::keycap(label), QString::fromUtf8(row.keycap)) << row.label;
        EXPECT_TRUE(HotkeyKeySpec::isModifierKeyCode(row.key)) << row.label;
    }
}

TEST(HotkeyKeySpec, NoBindingIsNamedWithAMacKey)
{
    const QString macWords[] = {QStringLiteral("⌘"),   QStringLiteral("⌥"),       QStringLiteral("⌃"),
                                QStringLiteral("⇧"),   QStringLiteral("Option"),  QStringLiteral("Command"),
                                QStringLiteral("Cmd"), QStringLiteral("Control"), QStringLiteral("Forward Delete")};
    // Tries each twelve-bit value except 0, which decodes to nothing. The counter can hold 4096,
    // so the loop ends without wrapping round.
    for (quint16 encoded = 1; encoded <= 4095; ++encoded) {
        const std::optional<KeyChord> chord = HotkeyKeySpec::decodeStored(encoded);
        if (!chord)
            continue;
        const QString label = HotkeyKeySpec::label(*chord);
        const QString keycap = HotkeyHints::keycap(label);
        for (const QString &word : macWords) {
            // The words are searched for anywhere in the text and in any letter case, so a label
            // with "Control" in it would fail where "Ctrl" passes.
            EXPECT_FALSE(label.contains(word, Qt::CaseInsensitive)) << encoded << ": " << label.toStdString();
            EXPECT_FALSE(keycap.contains(word, Qt::CaseInsensitive)) << encoded << ": " << keycap.toStdString();
        }
    }
}

TEST(HotkeyKeySpec, KeyTablesHaveTheirSizesAndNoOverlap)
{
    // A key added to or taken from either table needs its number changed here as well.
    EXPECT_EQ(HotkeyKeySpec::bareKeys().size(), 25u);
    EXPECT_EQ(HotkeyKeySpec::typingKeys().size(), 58u);
    for (const Keysym key : HotkeyKeySpec::bareKeys()) {
        // A bare key binds with no modifier while a typing key is refused alone, so a key in both
        // tables would have two answers. Modifier keys stay out of the bare table because validate
        // treats them differently: it ignores the modifiers held with them.
        EXPECT_FALSE(HotkeyKeySpec::typingKeys().count(key)) << key;
        EXPECT_FALSE(HotkeyKeySpec::isModifierKeyCode(key)) << key;
    }
}

TEST(HotkeyKeySpec, ValidateAcceptsModifiersFunctionKeysAndCombos)
{
    const QString typing = HotkeyKeySpec::typingKeyMessage;
    const QString unstorable = HotkeyKeySpec::unstorableKeyMessage;
    const struct
    {
        const char *name;
        Keysym key;
        // Shift alone does not make a combo of a letter, as Shift and a letter is ordinary typing;
        // together with Super it is kept. On F5, which types nothing, Shift is enough.
        KeyModifiers modifiers;
        // The bound chord can hold less than was pressed: Shift_R with Super and Shift becomes
        // Shift_R alone, and F5 with caps lock and function becomes plain F5. Escape is refused
        // even with Super, so a modifier does not rescue every key.
        HotkeyCaptureOutcome outcome;
    } rows[] = {
        {"a letter with shift only", XKB_KEY_a, shift, Reject{typing}},
        {"a letter alone", XKB_KEY_a, none, Reject{typing}},
        {"a letter with super", XKB_KEY_a, super, Binding{{XKB_KEY_a, super}}},
        {"shift joins a super combo", XKB_KEY_k, superShift, Binding{{XKB_KEY_k, superShift}}},
        {"F5 alone", XKB_KEY_F5, none, Binding{{XKB_KEY_F5}}},
        {"shift F5 is a combo", XKB_KEY_F5, shift, Binding{{XKB_KEY_F5, shift}}},
        {"escape alone", XKB_KEY_Escape, none, Reject{typing}},
        {"escape with super", XKB_KEY_Escape, super, Reject{typing}},
        {"a modifier key ignores modifiers", XKB_KEY_Shift_R, superShift, Binding{{XKB_KEY_Shift_R}}},
        {"a key with no name of its own alone", XKB_KEY_KP_0, none, Reject{typing}},
        {"space with control", XKB_KEY_space, control, Binding{{XKB_KEY_space, control}}},
        // A combo on a key the stored codes lack could be grabbed but never kept.
        {"a key the stored codes lack, in a combo", XKB_KEY_Pause, control, Reject{unstorable}},
        {"Fn, which a PC keyboard never reports", XKB_KEY_XF86Fn, none, Reject{HotkeyKeySpec::fnKeyMessage}},
        {"caps lock and fn are no combo modifiers", XKB_KEY_F5,
         KeyModifiers{KeyModifiers::capsLock | KeyModifiers::function}, Binding{{XKB_KEY_F5}}},
    };
    for (const auto &row : rows)
        EXPECT_EQ(describe(HotkeyKeySpec::validate(row.key, row.modifiers)), describe(row.outcome)) << row.name;
}

TEST(HotkeyKeySpec, CollisionsAreBySameKeyAndModifiers)
{
    const struct
    {
        // Two combos on one key collide only when their modifiers are the same, but a bare key
        // collides with a combo on that key although their modifiers differ.
        KeyChord a, b;
        bool collides;
    } rows[] = {
        {{XKB_KEY_F5}, {XKB_KEY_F5, super}, true},       // bare and combo on one key
        {{XKB_KEY_F5, super}, {XKB_KEY_F5, alt}, false}, // Super+F5 and Alt+F5
        {{XKB_KEY_F5, super}, {XKB_KEY_F5, super}, true}, {{XKB_KEY_Alt_R}, {XKB_KEY_Super_R}, false},
        {{XKB_KEY_Alt_R}, {XKB_KEY_Alt_R}, true},
    };
    for (const auto &row : rows) {
        const std::string a = HotkeyKeySpec::label(row.a).toStdString(), b = HotkeyKeySpec::label(row.b).toStdString();
        EXPECT_EQ(HotkeyKeySpec::collides(row.a, row.b), row.collides) << a << " vs " << b;
        // Asked the other way round too: the answer must not depend on which of the two keys is
        // the new one.
        EXPECT_EQ(HotkeyKeySpec::collides(row.b, row.a), row.collides) << b << " vs " << a;
    }
}

TEST(BoundModifiers, FamiliesAndSideMasks)
{
    // The family does not tell left from right: Alt_L and Alt_R both give alt.
    EXPECT_EQ(BoundModifiers::forKeyCode(XKB_KEY_Control_R), BoundModifier::control);
    EXPECT_EQ(BoundModifiers::forKeyCode(XKB_KEY_Alt_L), BoundModifier::alt);
    EXPECT_EQ(BoundModifiers::forKeyCode(XKB_KEY_Alt_R), BoundModifier::alt);
    EXPECT_EQ(BoundModifiers::deviceDependentMask(XKB_KEY_Control_R), 0x2000u);
    EXPECT_EQ(BoundModifiers::deviceDependentMask(XKB_KEY_XF86Fn), 0x800000u);
    // Having a family does not imply having a mask: Caps Lock has the first and not the second, so
    // the two results must be checked separately. F17 belongs to no family.
    EXPECT_EQ(BoundModifiers::forKeyCode(XKB_KEY_Caps_Lock), BoundModifier::capsLock);
    EXPECT_EQ(BoundModifiers::deviceDependentMask(XKB_KEY_Caps_Lock), std::nullopt);
    EXPECT_EQ(BoundModifiers::forKeyCode(XKB_KEY_F17), std::nullopt);
    EXPECT_EQ(BoundModifiers::deviceDependentMask(XKB_KEY_Escape), std::nullopt);
}

TEST(HotkeyCaptureMachine, BindsAModifierPressedAndReleasedAlone)
{
    // One keyboard event for the machine. isDown is read for modifier steps only and modifiers for
    // otherKey steps only; in the other kind they are just filled in.
    struct Step
    {
        enum { modifier, otherKey } kind;
        Keysym key;
        bool isDown;
        KeyModifiers modifiers;
        std::string expected; // "" for no outcome
    };
    const QString typing = HotkeyKeySpec::typingKeyMessage;
    const struct
    {
        const char *name;
        // A modifier going down may be the start of a combo, so it binds on release, and only if
        // no other key came in between. Super then Shift spoils both, and neither release binds.
        // After Super+K the release of Super gives nothing, yet Right Alt pressed alone next does
        // bind. Caps Lock does not wait: it binds on either event, even with Super held.
        std::vector<Step> steps;
    } rows[] = {
        {"right super alone binds it",
         {{Step::modifier, XKB_KEY_Super_R, true, none, ""},
          {Step::modifier, XKB_KEY_Super_R, false, none, "binding Right Super"}}},
        {"two modifiers bind nothing",
         {{Step::modifier, XKB_KEY_Super_L, true, none, ""},
          {Step::modifier, XKB_KEY_Shift_L, true, none, ""},
          {Step::modifier, XKB_KEY_Shift_L, false, none, ""},
          {Step::modifier, XKB_KEY_Super_L, false, none, ""}}},
        {"shift and a letter: the letter is refused, releasing shift binds nothing",
         {{Step::modifier, XKB_KEY_Shift_L, true, none, ""},
          {Step::otherKey, XKB_KEY_a, true, shift, describe(Reject{typing})},
          {Step::modifier, XKB_KEY_Shift_L, false, none, ""}}},
        {"caps lock binds at once, down or up",
         {{Step::modifier, XKB_KEY_Super_L, true, none, ""},
          {Step::modifier, XKB_KEY_Caps_Lock, false, none, "binding Caps Lock"}}},
        {"after a chord, a clean press binds again",
         {{Step::modifier, XKB_KEY_Super_L, true, none, ""},
          {Step::otherKey, XKB_KEY_k, true, super, "binding Super+K"},
          {Step::modifier, XKB_KEY_Super_L, false, none, ""},
          {Step::modifier, XKB_KEY_Alt_R, true, none, ""},
          {Step::modifier, XKB_KEY_Alt_R, false, none, "binding Right Alt"}}},
        {"a non-modifier key is ignored", {{Step::modifier, XKB_KEY_F5, true, none, ""}}},
        {"Fn pressed and released alone is refused",
         {{Step::modifier, XKB_KEY_XF86Fn, true, none, ""},
          {Step::modifier, XKB_KEY_XF86Fn, false, none, describe(Reject{HotkeyKeySpec::fnKeyMessage})}}},
    };
    for (const auto &row : rows) {
        // Each row gets a new machine, kept through all its steps, because what came before
        // decides what a release means.
        HotkeyCaptureMachine machine;
        int index = 0;
        for (const Step &step : row.steps) {
            std::string got;
            if (step.kind == Step::modifier) {
                // No outcome means the capture goes on; got then stays empty and equals the "" of
                // the step.
                if (const auto outcome = machine.modifierChanged(step.key, step.isDown))
                    got = describe(*outcome);
            } else {
                // A key that is not a modifier gives an outcome at once, a binding or a refusal.
                // The modifiers held are passed in with it, so they must agree with the modifier
                // steps before it.
                got = describe(machine.otherKeyDown(step.key, step.modifiers));
            }
            EXPECT_EQ(got, step.expected) << row.name << ", step " << index;
            ++index;
        }
    }
}

TEST(HotkeyHints, Keycaps)
{
    const struct
    {
        // Outer spaces and letter case do not matter when a modifier's name is looked up. The side
        // is dropped only in front of a modifier: "right alt" gives "Alt", but "Right Arrow" stays
        // whole, and so do combos. An empty label falls back on "Alt".
        QString label, keycap;
    } rows[] = {
        {QStringLiteral("  caps lock "), QStringLiteral("Caps")},
        {QStringLiteral("FN"), QStringLiteral("fn")},
        {QString(), QStringLiteral("Alt")},
        {QStringLiteral("right alt"), QStringLiteral("Alt")},
        {QStringLiteral("Left Super"), QStringLiteral("Super")},
        {QStringLiteral("F5"), QStringLiteral("F5")},
        {QStringLiteral("Super+F5"), QStringLiteral("Super+F5")},
        {QStringLiteral("Shift+Super+K"), QStringLiteral("Shift+Super+K")},
        {QStringLiteral("Page Up"), QStringLiteral("Page Up")},
        {QStringLiteral("Right Arrow"), QStringLiteral("Right Arrow")},
    };
    for (const auto &row : rows)
        EXPECT_EQ(HotkeyHints::keycap(row.label), row.keycap) << row.label.toStdString();
}

} // namespace

namespace {

TEST(HotkeyKeySpec, TheDesktopsNameIsSaidOnlyWhereItNamesAnotherKey)
{
    const KeyChord rightAlt{XKB_KEY_Alt_R}, rightSuper{XKB_KEY_Super_R}, f8{XKB_KEY_F8};
    const KeyChord superF5{XKB_KEY_F5, {KeyModifiers::super}};
    const KeyChord ctrlShiftD{XKB_KEY_d, {KeyModifiers::control | KeyModifiers::shift}};
    const struct
    {
        const char *name;
        KeyChord chord;
        // The desktop's own wording, which may be empty, use other names for the modifiers or not
        // be readable as a key.
        const char *description;
        // The desktop's text wins only when it reads as another key: F10 replaces F8, while "Alt"
        // still means Right Alt and "Meta+F5" is Super+F5, so the label of the stored chord stays.
        // For another combo, Meta becomes Super but the desktop's order is kept: "Meta+Shift+F8"
        // gives "Super+Shift+F8", where label itself would put Shift first.
        const char *said;
    } rows[] = {
        {"nothing said", rightAlt, "", "Right Alt"},
        {"the same function key", f8, "F8", "F8"},
        {"another function key", f8, "F10", "F10"},
        {"a modifier key by its family", rightAlt, "Alt", "Right Alt"},
        {"Super as the desktop spells it", rightSuper, "Meta", "Right Super"},
        {"a modifier key reassigned to a key", rightAlt, "F9", "F9"},
        {"the same combo, Meta for Super", superF5, "Meta+F5", "Super+F5"},
        {"the same combo, modifiers in another order", ctrlShiftD, "Shift+Ctrl+D", "Ctrl+Shift+D"},
        {"another combo, Super in our words", f8, "Meta+Shift+F8", "Super+Shift+F8"},
        {"garbled: the stored modifier key", rightAlt, "\u17c0?", "Right Alt"},
        {"not a key name at all", rightAlt, "\ufffd", "Right Alt"},
    };
    for (const auto &row : rows) {
        // Both texts go through fromUtf8 because some descriptions hold characters outside ASCII.
        EXPECT_EQ(HotkeyKeySpec::spokenLabel(row.chord, QString::fromUtf8(row.description)),
                  QString::fromUtf8(row.said))
            << row.name;
    }
}

} // namespace
