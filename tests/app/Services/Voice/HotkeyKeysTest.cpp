#include "app/Services/Voice/HotkeyKeys.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

using HotkeyKeySpec::Binding;
using HotkeyKeySpec::Reject;

const HotkeyModifiers none{};
const HotkeyModifiers shift{HotkeyModifiers::shift};
const HotkeyModifiers command{HotkeyModifiers::command};
const HotkeyModifiers commandShift{HotkeyModifiers::command | HotkeyModifiers::shift};

std::string describe(const HotkeyCaptureOutcome &outcome)
{
    if (const auto *binding = std::get_if<Binding>(&outcome))
        return "binding " + std::to_string(binding->encoded);
    return "reject " + std::get<Reject>(outcome).message.toStdString();
}

TEST(HotkeyKeySpec, DecodeStoredKeepsOnlyValidBindings)
{
    const struct
    {
        const char *name;
        qint64 raw;
        std::optional<quint16> decoded;
    } rows[] = {
        {"absent key reads 0", 0, std::nullopt},
        {"negative", -5, std::nullopt},
        {"right option", 61, 61},
        {"modifier key with the command bit", 0x13D, std::nullopt},
        {"command shift K", 0x328, 0x328},
        {"highest valid", 4095, 4095},
        {"bits 12 and up", 4096, std::nullopt},
        {"F5", 96, 96},
    };
    for (const auto &row : rows)
        EXPECT_EQ(HotkeyKeySpec::decodeStored(row.raw), row.decoded) << row.name;
}

TEST(HotkeyKeySpec, LabelsAndSymbols)
{
    const struct
    {
        quint16 encoded;
        QString label;
        std::optional<QString> symbol;
    } rows[] = {
        {0x328, QStringLiteral("Shift+Super+K"), std::nullopt},
        {0x100 | 96, QStringLiteral("Super+F5"), std::nullopt},
        {96, QStringLiteral("F5"), std::nullopt},
        {82, QStringLiteral("Key 82"), std::nullopt},
        {63, QStringLiteral("Fn"), QStringLiteral("globe")},
        {61, QStringLiteral("Right Alt"), QStringLiteral("option")},
        {54, QStringLiteral("Right Super"), QStringLiteral("command")},
        {57, QStringLiteral("Caps Lock"), QStringLiteral("capslock")},
        {62, QStringLiteral("Right Ctrl"), QStringLiteral("control")},
        // Modifiers keep their order whatever the bits: control, option, shift, command.
        {0xF00 | 0, QStringLiteral("Ctrl+Alt+Shift+Super+A"), std::nullopt},
        {0x400 | 116, QStringLiteral("Alt+Page Up"), std::nullopt},
        {0x400 | 51, QStringLiteral("Alt+Backspace"), std::nullopt},
        {50, QStringLiteral("`"), std::nullopt},
        {42, QStringLiteral("\\"), std::nullopt},
        {123, QStringLiteral("←"), std::nullopt},
        {76, QStringLiteral("Enter"), std::nullopt},
        {117, QStringLiteral("Delete"), std::nullopt},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(HotkeyKeySpec::label(row.encoded), row.label) << row.encoded;
        EXPECT_EQ(HotkeyKeySpec::symbol(row.encoded), row.symbol) << row.encoded;
    }
}

// Each modifier key is named after the PC key the code is grabbed as (Super for the command codes,
// Alt for the option codes), and its cap shows that key's word.
TEST(HotkeyKeySpec, ModifierKeysHaveTheirPcNamesAndCaps)
{
    const struct
    {
        quint16 code;
        const char *label;
        const char *keycap;
    } rows[] = {
        {54, "Right Super", "Super"}, {55, "Left Super", "Super"},
        {56, "Left Shift", "Shift"},  {57, "Caps Lock", "⇪"},
        {58, "Left Alt", "Alt"},      {59, "Left Ctrl", "Ctrl"},
        {60, "Right Shift", "Shift"}, {61, "Right Alt", "Alt"},
        {62, "Right Ctrl", "Ctrl"},   {63, "Fn", "fn"},
    };
    for (const auto &row : rows) {
        const QString label = HotkeyKeySpec::label(row.code);
        EXPECT_EQ(label, QString::fromUtf8(row.label)) << row.code;
        EXPECT_EQ(HotkeyHints::keycap(label), QString::fromUtf8(row.keycap)) << row.code;
    }
}

TEST(HotkeyKeySpec, NoBindingIsNamedWithAMacKey)
{
    const QString macWords[] = {QStringLiteral("⌘"),   QStringLiteral("⌥"),       QStringLiteral("⌃"),
                                QStringLiteral("⇧"),   QStringLiteral("Option"),  QStringLiteral("Command"),
                                QStringLiteral("Cmd"), QStringLiteral("Control"), QStringLiteral("Forward Delete")};
    for (quint16 encoded = 1; encoded <= 4095; ++encoded) {
        if (!HotkeyKeySpec::decodeStored(encoded))
            continue;
        const QString label = HotkeyKeySpec::label(encoded);
        const QString keycap = HotkeyHints::keycap(label);
        for (const QString &word : macWords) {
            EXPECT_FALSE(label.contains(word, Qt::CaseInsensitive)) << encoded << ": " << label.toStdString();
            EXPECT_FALSE(keycap.contains(word, Qt::CaseInsensitive)) << encoded << ": " << keycap.toStdString();
        }
    }
}

TEST(HotkeyKeySpec, KeyTablesHaveTheirSizesAndNoOverlap)
{
    EXPECT_EQ(HotkeyKeySpec::bareKeyCodes().size(), 25u);
    EXPECT_EQ(HotkeyKeySpec::typingKeyCodes().size(), 58u);
    for (const quint16 code : HotkeyKeySpec::bareKeyCodes()) {
        EXPECT_FALSE(HotkeyKeySpec::typingKeyCodes().count(code)) << code;
        EXPECT_FALSE(HotkeyKeySpec::isModifierKeyCode(code)) << code;
    }
}

TEST(HotkeyKeySpec, ValidateAcceptsModifiersFunctionKeysAndCombos)
{
    const QString typing = HotkeyKeySpec::typingKeyMessage;
    const struct
    {
        const char *name;
        quint16 keyCode;
        HotkeyModifiers modifiers;
        HotkeyCaptureOutcome outcome;
    } rows[] = {
        {"a letter with shift only", 0, shift, Reject{typing}},
        {"a letter alone", 0, none, Reject{typing}},
        {"a letter with command", 0, command, Binding{0x100}},
        {"shift joins a command combo", 40, commandShift, Binding{0x328}},
        {"F5 alone", 96, none, Binding{96}},
        {"shift F5 is a combo", 96, shift, Binding{0x260}},
        {"escape alone", 53, none, Reject{typing}},
        {"escape with command", 53, command, Reject{typing}},
        {"a modifier key ignores modifiers", 60, commandShift, Binding{60}},
        {"an unknown key alone", 82, none, Reject{typing}},
        {"space with control", 49, HotkeyModifiers{HotkeyModifiers::control}, Binding{0x800 | 49}},
    };
    for (const auto &row : rows)
        EXPECT_EQ(describe(HotkeyKeySpec::validate(row.keyCode, row.modifiers)), describe(row.outcome)) << row.name;
}

TEST(HotkeyKeySpec, CollisionsAreBySameKeyAndModifiers)
{
    const struct
    {
        quint16 a, b;
        bool collides;
    } rows[] = {
        {96, 0x160, true},     // bare and combo on one key
        {0x160, 0x460, false}, // command F5 and option F5
        {0x160, 0x160, true},  {61, 54, false}, {61, 61, true},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(HotkeyKeySpec::collides(row.a, row.b), row.collides) << row.a << " vs " << row.b;
        EXPECT_EQ(HotkeyKeySpec::collides(row.b, row.a), row.collides) << row.b << " vs " << row.a;
    }
}

TEST(BoundModifiers, FamiliesAndSideMasks)
{
    EXPECT_EQ(BoundModifiers::forKeyCode(62), BoundModifier::control);
    EXPECT_EQ(BoundModifiers::deviceDependentMask(62), 0x2000u);
    EXPECT_EQ(BoundModifiers::deviceDependentMask(63), 0x800000u);
    EXPECT_EQ(BoundModifiers::forKeyCode(57), BoundModifier::capsLock);
    EXPECT_EQ(BoundModifiers::deviceDependentMask(57), std::nullopt);
    EXPECT_EQ(BoundModifiers::forKeyCode(64), std::nullopt);
    EXPECT_EQ(BoundModifiers::deviceDependentMask(53), std::nullopt);
}

TEST(HotkeyCaptureMachine, BindsAModifierPressedAndReleasedAlone)
{
    struct Step
    {
        enum { modifier, otherKey } kind;
        quint16 keyCode;
        bool isDown;
        HotkeyModifiers modifiers;
        std::string expected; // "" for no outcome
    };
    const QString typing = HotkeyKeySpec::typingKeyMessage;
    const struct
    {
        const char *name;
        std::vector<Step> steps;
    } rows[] = {
        {"right command alone binds 54",
         {{Step::modifier, 54, true, none, ""}, {Step::modifier, 54, false, none, "binding 54"}}},
        {"two modifiers bind nothing",
         {{Step::modifier, 55, true, none, ""},
          {Step::modifier, 56, true, none, ""},
          {Step::modifier, 56, false, none, ""},
          {Step::modifier, 55, false, none, ""}}},
        {"shift and a letter: the letter is refused, releasing shift binds nothing",
         {{Step::modifier, 56, true, none, ""},
          {Step::otherKey, 0, true, shift, describe(Reject{typing})},
          {Step::modifier, 56, false, none, ""}}},
        {"caps lock binds at once, down or up",
         {{Step::modifier, 55, true, none, ""}, {Step::modifier, 57, false, none, "binding 57"}}},
        {"after a chord, a clean press binds again",
         {{Step::modifier, 55, true, none, ""},
          {Step::otherKey, 40, true, command, "binding 296"},
          {Step::modifier, 55, false, none, ""},
          {Step::modifier, 61, true, none, ""},
          {Step::modifier, 61, false, none, "binding 61"}}},
        {"a non-modifier code is ignored", {{Step::modifier, 96, true, none, ""}}},
    };
    for (const auto &row : rows) {
        HotkeyCaptureMachine machine;
        int index = 0;
        for (const Step &step : row.steps) {
            std::string got;
            if (step.kind == Step::modifier) {
                if (const auto outcome = machine.modifierChanged(step.keyCode, step.isDown))
                    got = describe(*outcome);
            } else {
                got = describe(machine.otherKeyDown(step.keyCode, step.modifiers));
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
        QString label, keycap;
    } rows[] = {
        {QStringLiteral("  caps lock "), QStringLiteral("⇪")},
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
