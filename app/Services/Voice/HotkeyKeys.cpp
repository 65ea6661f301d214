#include "app/Services/Voice/HotkeyKeys.h"

#include "app/Services/Voice/HotkeyBinding.h"

#include <map>

namespace quillstead {
namespace HotkeyKeySpec {

const QString typingKeyMessage = QStringLiteral("That key types text — pick a modifier, a function key, or a combo.");

} // namespace HotkeyKeySpec
} // namespace quillstead

namespace quillstead {

namespace {

struct ModifierKey
{
    QString label;
    // What a key cap draws: the word printed on a PC key, or its ISO glyph.
    QString keycap;
    QString symbol;
    BoundModifier family;
    std::optional<quint64> mask;
};

// The names are the PC keys platform/Input grabs for each code (KeyCodeNames): the command codes
// are the Super keys and the option codes Alt. 61 is the key XKB calls RALT, which many layouts
// make AltGr; it is still the right Alt key the user holds.
const std::map<quint16, ModifierKey> &modifierTable()
{
    static const std::map<quint16, ModifierKey> table{
        {54,
         {QStringLiteral("Right Super"), QStringLiteral("Super"), QStringLiteral("command"), BoundModifier::command,
          0x10}},
        {55,
         {QStringLiteral("Left Super"), QStringLiteral("Super"), QStringLiteral("command"), BoundModifier::command,
          0x08}},
        {56,
         {QStringLiteral("Left Shift"), QStringLiteral("Shift"), QStringLiteral("shift"), BoundModifier::shift, 0x02}},
        {57,
         {QStringLiteral("Caps Lock"), QStringLiteral("⇪"), QStringLiteral("capslock"), BoundModifier::capsLock,
          std::nullopt}},
        {58,
         {QStringLiteral("Left Alt"), QStringLiteral("Alt"), QStringLiteral("option"), BoundModifier::option, 0x20}},
        {59,
         {QStringLiteral("Left Ctrl"), QStringLiteral("Ctrl"), QStringLiteral("control"), BoundModifier::control,
          0x01}},
        {60,
         {QStringLiteral("Right Shift"), QStringLiteral("Shift"), QStringLiteral("shift"), BoundModifier::shift, 0x04}},
        {61,
         {QStringLiteral("Right Alt"), QStringLiteral("Alt"), QStringLiteral("option"), BoundModifier::option, 0x40}},
        {62,
         {QStringLiteral("Right Ctrl"), QStringLiteral("Ctrl"), QStringLiteral("control"), BoundModifier::control,
          0x2000}},
        {63, {QStringLiteral("Fn"), QStringLiteral("fn"), QStringLiteral("globe"), BoundModifier::function, 0x800000}},
    };
    return table;
}

const std::map<quint16, QString> &bareKeyNames()
{
    static const std::map<quint16, QString> names{
        {122, QStringLiteral("F1")},        {120, QStringLiteral("F2")},  {99, QStringLiteral("F3")},
        {118, QStringLiteral("F4")},        {96, QStringLiteral("F5")},   {97, QStringLiteral("F6")},
        {98, QStringLiteral("F7")},         {100, QStringLiteral("F8")},  {101, QStringLiteral("F9")},
        {109, QStringLiteral("F10")},       {103, QStringLiteral("F11")}, {111, QStringLiteral("F12")},
        {105, QStringLiteral("F13")},       {107, QStringLiteral("F14")}, {113, QStringLiteral("F15")},
        {106, QStringLiteral("F16")},       {64, QStringLiteral("F17")},  {79, QStringLiteral("F18")},
        {80, QStringLiteral("F19")},        {90, QStringLiteral("F20")},  {114, QStringLiteral("Insert")},
        {115, QStringLiteral("Home")},      {119, QStringLiteral("End")}, {116, QStringLiteral("Page Up")},
        {121, QStringLiteral("Page Down")},
    };
    return names;
}

const std::map<quint16, QString> &typingKeyNames()
{
    static const std::map<quint16, QString> names = [] {
        std::map<quint16, QString> out;
        // Letters and digits by their ANSI positions.
        const std::pair<char, quint16> glyphs[] = {
            {'A', 0},   {'S', 1},  {'D', 2},  {'F', 3},  {'H', 4},  {'G', 5},   {'Z', 6},  {'X', 7},
            {'C', 8},   {'V', 9},  {'B', 11}, {'Q', 12}, {'W', 13}, {'E', 14},  {'R', 15}, {'Y', 16},
            {'T', 17},  {'1', 18}, {'2', 19}, {'3', 20}, {'4', 21}, {'6', 22},  {'5', 23}, {'=', 24},
            {'9', 25},  {'7', 26}, {'-', 27}, {'8', 28}, {'0', 29}, {']', 30},  {'O', 31}, {'U', 32},
            {'[', 33},  {'I', 34}, {'P', 35}, {'L', 37}, {'J', 38}, {'\'', 39}, {'K', 40}, {';', 41},
            {'\\', 42}, {',', 43}, {'/', 44}, {'N', 45}, {'M', 46}, {'.', 47},  {'`', 50},
        };
        for (const auto &[glyph, code] : glyphs)
            out[code] = QString(QLatin1Char(glyph));
        out[49] = QStringLiteral("Space");
        out[36] = QStringLiteral("Return");
        out[48] = QStringLiteral("Tab");
        out[51] = QStringLiteral("Backspace");
        out[117] = QStringLiteral("Delete");
        out[53] = QStringLiteral("Esc");
        out[123] = QStringLiteral("←");
        out[124] = QStringLiteral("→");
        out[125] = QStringLiteral("↓");
        out[126] = QStringLiteral("↑");
        out[76] = QStringLiteral("Enter");
        return out;
    }();
    return names;
}

template <typename Map>
std::set<quint16> keysOf(const Map &map)
{
    std::set<quint16> keys;
    for (const auto &entry : map)
        keys.insert(entry.first);
    return keys;
}

} // namespace

const char *printed(HotkeyMode mode)
{
    return mode == HotkeyMode::command ? "command" : "dictation";
}

QString HotkeyModifiers::prefix() const
{
    QString out;
    if (contains(control))
        out += QStringLiteral("Ctrl+");
    if (contains(option))
        out += QStringLiteral("Alt+");
    if (contains(shift))
        out += QStringLiteral("Shift+");
    if (contains(command))
        out += QStringLiteral("Super+");
    return out;
}

std::optional<BoundModifier> BoundModifiers::forKeyCode(quint16 keyCode)
{
    const auto found = modifierTable().find(keyCode);
    if (found == modifierTable().end())
        return std::nullopt;
    return found->second.family;
}

std::optional<quint64> BoundModifiers::deviceDependentMask(quint16 keyCode)
{
    const auto found = modifierTable().find(keyCode);
    if (found == modifierTable().end())
        return std::nullopt;
    return found->second.mask;
}

namespace HotkeyKeySpec {

bool isModifierKeyCode(quint16 keyCode)
{
    return keyCode >= 54 && keyCode <= 63;
}

bool isModifierOnly(quint16 encoded)
{
    return modifiersOf(encoded).isEmpty() && isModifierKeyCode(keyCodeOf(encoded));
}

std::optional<quint16> decodeStored(qint64 raw)
{
    if (raw < 1 || raw > 4095)
        return std::nullopt;
    if (isModifierKeyCode(quint16(raw & 0xFF)) && raw >= 256)
        return std::nullopt;
    return quint16(raw);
}

QString keyName(quint16 keyCode)
{
    if (const auto bare = bareKeyNames().find(keyCode); bare != bareKeyNames().end())
        return bare->second;
    if (const auto typing = typingKeyNames().find(keyCode); typing != typingKeyNames().end())
        return typing->second;
    return QStringLiteral("Key %1").arg(keyCode);
}

QString label(quint16 encoded)
{
    const quint16 key = keyCodeOf(encoded);
    const HotkeyModifiers modifiers = modifiersOf(encoded);
    if (!modifiers.isEmpty())
        return modifiers.prefix() + keyName(key);
    if (const auto found = modifierTable().find(key); found != modifierTable().end())
        return found->second.label;
    return keyName(key);
}

std::optional<QString> symbol(quint16 encoded)
{
    if (!modifiersOf(encoded).isEmpty())
        return std::nullopt;
    const auto found = modifierTable().find(keyCodeOf(encoded));
    if (found == modifierTable().end())
        return std::nullopt;
    return found->second.symbol;
}

bool collides(quint16 a, quint16 b)
{
    if (keyCodeOf(a) != keyCodeOf(b))
        return false;
    if (modifiersOf(a).isEmpty() || modifiersOf(b).isEmpty())
        return true;
    return modifiersOf(a).rawValue == modifiersOf(b).rawValue;
}

const std::set<quint16> &bareKeyCodes()
{
    static const std::set<quint16> codes = keysOf(bareKeyNames());
    return codes;
}

const std::set<quint16> &typingKeyCodes()
{
    static const std::set<quint16> codes = keysOf(typingKeyNames());
    return codes;
}

HotkeyCaptureOutcome validate(quint16 keyCode, HotkeyModifiers modifiers)
{
    if (isModifierKeyCode(keyCode))
        return Binding{keyCode};
    if (keyCode == escapeKeyCode)
        return Reject{typingKeyMessage};
    const quint16 encoded = quint16(((modifiers.rawValue & 0xF) << 8) | (keyCode & 0xFF));
    const bool holdsChordModifier = modifiers.contains(HotkeyModifiers::command)
        || modifiers.contains(HotkeyModifiers::option) || modifiers.contains(HotkeyModifiers::control);
    if (holdsChordModifier || bareKeyCodes().count(keyCode))
        return Binding{encoded};
    return Reject{typingKeyMessage};
}

} // namespace HotkeyKeySpec

void HotkeyCaptureMachine::reset()
{
    heldModifiers.clear();
    candidate.reset();
    sawOtherKey = false;
}

std::optional<HotkeyCaptureOutcome> HotkeyCaptureMachine::modifierChanged(quint16 keyCode, bool isDown)
{
    if (!HotkeyKeySpec::isModifierKeyCode(keyCode))
        return std::nullopt;
    if (keyCode == HotkeyKeySpec::capsLockKeyCode) {
        reset();
        return HotkeyKeySpec::Binding{keyCode};
    }
    if (isDown) {
        if (!heldModifiers.empty() || sawOtherKey)
            candidate.reset();
        else
            candidate = keyCode;
        heldModifiers.insert(keyCode);
        return std::nullopt;
    }
    heldModifiers.erase(keyCode);
    if (candidate == keyCode && !sawOtherKey && heldModifiers.empty()) {
        reset();
        return HotkeyKeySpec::Binding{keyCode};
    }
    if (heldModifiers.empty())
        reset();
    return std::nullopt;
}

HotkeyCaptureOutcome HotkeyCaptureMachine::otherKeyDown(quint16 keyCode, HotkeyModifiers modifiers)
{
    candidate.reset();
    sawOtherKey = !heldModifiers.empty();
    return HotkeyKeySpec::validate(keyCode, modifiers);
}

QString HotkeyHints::keycap(const QString &label)
{
    const QString trimmed = label.trimmed();
    if (trimmed.isEmpty())
        return modifierTable().at(HotkeyBinding::defaultKeyCode).keycap;
    for (const auto &entry : modifierTable()) {
        if (trimmed.compare(entry.second.label, Qt::CaseInsensitive) == 0)
            return entry.second.keycap;
    }
    return trimmed;
}

} // namespace quillstead
