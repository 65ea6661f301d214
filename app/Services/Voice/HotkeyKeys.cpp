/*
 * Turns key chords into names, judges which keys may become a hot key, and follows the key presses
 * of a capture screen until they give a binding or a refusal. Three lookup tables drive it, built
 * on first use and not changed afterwards: modifier keys, keys that may be bound alone, and keys
 * that type. The capture machine passes what it catches to validate, which asks the tables first
 * and the stored code set last. spokenLabel weighs the label made here against the desktop's own
 * wording.
 */
#include "app/Services/Voice/HotkeyKeys.h"

#include "app/Services/Voice/HotkeyBinding.h"
#include "app/Services/Voice/HotkeyStoredCodes.h"

#include <QStringList>

#include <algorithm>
#include <map>
#include <string_view>

namespace quillstead {
namespace HotkeyKeySpec {

const QString typingKeyMessage = QStringLiteral("That key types text — pick a modifier, a function key, or a combo.");
const QString unstorableKeyMessage
    = QStringLiteral("That key can't be kept as a hot key — pick a modifier, a function key, or a combo.");
const QString fnKeyMessage = QStringLiteral(
    "Fn stays with your keyboard and never reaches Ondi — pick a modifier, a function key, or a combo.");

} // namespace HotkeyKeySpec
} // namespace quillstead

namespace quillstead {

namespace {

// One modifier key's names and traits. The label differs for each key in the table, which lets
// HotkeyHints::keycap find a key by it.
struct ModifierKey
{
    QString label;
    // What a key cap draws: the word printed on a PC key, or its ISO glyph.
    QString keycap;
    QString symbol;
    BoundModifier family;
    // Empty for a key without a side-specific bit, so a lookup that finds the key can still give
    // no mask.
    std::optional<quint64> mask;
};

// Alt_R is the key XKB calls RALT, which many layouts make AltGr; it is still the right Alt key
// the user holds.
const std::map<Keysym, ModifierKey> &modifierTable()
{
    // Callers compare iterators from separate calls and hold references into the table, which
    // works because it is built once and never altered.
    static const std::map<Keysym, ModifierKey> table{
        {XKB_KEY_Super_R,
         {QStringLiteral("Right Super"), QStringLiteral("Super"), QStringLiteral("command"), BoundModifier::super,
          0x10}},
        {XKB_KEY_Super_L,
         {QStringLiteral("Left Super"), QStringLiteral("Super"), QStringLiteral("command"), BoundModifier::super,
          0x08}},
        {XKB_KEY_Shift_L,
         {QStringLiteral("Left Shift"), QStringLiteral("Shift"), QStringLiteral("shift"), BoundModifier::shift, 0x02}},
        {XKB_KEY_Caps_Lock,
         {QStringLiteral("Caps Lock"), QStringLiteral("Caps"), QStringLiteral("capslock"), BoundModifier::capsLock,
          std::nullopt}},
        {XKB_KEY_Alt_L,
         {QStringLiteral("Left Alt"), QStringLiteral("Alt"), QStringLiteral("option"), BoundModifier::alt, 0x20}},
        {XKB_KEY_Control_L,
         {QStringLiteral("Left Ctrl"), QStringLiteral("Ctrl"), QStringLiteral("control"), BoundModifier::control,
          0x01}},
        {XKB_KEY_Shift_R,
         {QStringLiteral("Right Shift"), QStringLiteral("Shift"), QStringLiteral("shift"), BoundModifier::shift, 0x04}},
        {XKB_KEY_Alt_R,
         {QStringLiteral("Right Alt"), QStringLiteral("Alt"), QStringLiteral("option"), BoundModifier::alt, 0x40}},
        {XKB_KEY_Control_R,
         {QStringLiteral("Right Ctrl"), QStringLiteral("Ctrl"), QStringLiteral("control"), BoundModifier::control,
          0x2000}},
        {XKB_KEY_XF86Fn,
         {QStringLiteral("Fn"), QStringLiteral("fn"), QStringLiteral("globe"), BoundModifier::function, 0x800000}},
    };
    return table;
}

const std::map<Keysym, QString> &bareKeyNames()
{
    static const std::map<Keysym, QString> names = [] {
        std::map<Keysym, QString> out;
        // The F-key keysyms are consecutive: f = 5 fills XKB_KEY_F1 + 4, which is F5.
        for (int f = 1; f <= 20; ++f)
            out[XKB_KEY_F1 + f - 1] = QStringLiteral("F%1").arg(f);
        // Being in this table also lets a key through validate without Ctrl, Alt or Super, so a
        // name added only for display would widen what can be bound.
        out[XKB_KEY_Insert] = QStringLiteral("Insert");
        out[XKB_KEY_Home] = QStringLiteral("Home");
        out[XKB_KEY_End] = QStringLiteral("End");
        out[XKB_KEY_Prior] = QStringLiteral("Page Up");
        out[XKB_KEY_Next] = QStringLiteral("Page Down");
        return out;
    }();
    return names;
}

const std::map<Keysym, QString> &typingKeyNames()
{
    static const std::map<Keysym, QString> names = [] {
        std::map<Keysym, QString> out;
        // A letter's keysym is its small letter, a digit's or sign's the character itself.
        for (const char glyph : std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789=-[]';\\,/.`"))
            out[Keysym(QChar::fromLatin1(glyph).toLower().unicode())] = QString(QLatin1Char(glyph));
        // Editing and arrow keys are listed here and not among the bare keys, so they have a name
        // but need Ctrl, Alt or Super to be bound; Esc is refused even then.
        out[XKB_KEY_space] = QStringLiteral("Space");
        out[XKB_KEY_Return] = QStringLiteral("Return");
        out[XKB_KEY_Tab] = QStringLiteral("Tab");
        out[XKB_KEY_BackSpace] = QStringLiteral("Backspace");
        out[XKB_KEY_Delete] = QStringLiteral("Delete");
        out[XKB_KEY_Escape] = QStringLiteral("Esc");
        out[XKB_KEY_Left] = QStringLiteral("←");
        out[XKB_KEY_Right] = QStringLiteral("→");
        out[XKB_KEY_Down] = QStringLiteral("↓");
        out[XKB_KEY_Up] = QStringLiteral("↑");
        out[XKB_KEY_KP_Enter] = QStringLiteral("Enter");
        return out;
    }();
    return names;
}

template <typename Map>
std::set<Keysym> keysOf(const Map &map)
{
    std::set<Keysym> keys;
    for (const auto &entry : map)
        keys.insert(entry.first);
    return keys;
}

} // namespace

const char *printed(HotkeyMode mode)
{
    return mode == HotkeyMode::assistant ? "assistant" : "dictation";
}

std::optional<BoundModifier> BoundModifiers::forKeyCode(Keysym key)
{
    const auto found = modifierTable().find(key);
    if (found == modifierTable().end())
        return std::nullopt;
    return found->second.family;
}

std::optional<quint64> BoundModifiers::deviceDependentMask(Keysym key)
{
    const auto found = modifierTable().find(key);
    if (found == modifierTable().end())
        return std::nullopt;
    return found->second.mask;
}

namespace HotkeyKeySpec {

bool isModifierKeyCode(Keysym key)
{
    return modifierTable().count(key) > 0;
}

bool isModifierOnly(const KeyChord &chord)
{
    return chord.modifiers.isEmpty() && isModifierKeyCode(chord.key);
}

std::optional<KeyChord> decodeStored(qint64 raw)
{
    // Checked before the narrowing to 16 bits: 65537 would otherwise wrap to 1 and decode as
    // another key.
    if (raw < 1 || raw > 4095)
        return std::nullopt;
    const std::optional<KeyChord> chord = HotkeyStoredCodes::decode(quint16(raw));
    // A modifier key has to stand alone, which is also the only form validate gives it.
    if (!chord || (isModifierKeyCode(chord->key) && !chord->modifiers.isEmpty()))
        return std::nullopt;
    // Fn, kept by a device whose keyboard reports it: a PC keyboard never does, so it would be a key
    // shown that never fires; the default key serves here instead.
    if (chord->key == XKB_KEY_XF86Fn)
        return std::nullopt;
    return chord;
}

QString modifierPrefix(KeyModifiers modifiers)
{
    QString out;
    if (modifiers.contains(KeyModifiers::control))
        out += QStringLiteral("Ctrl+");
    if (modifiers.contains(KeyModifiers::alt))
        out += QStringLiteral("Alt+");
    if (modifiers.contains(KeyModifiers::shift))
        out += QStringLiteral("Shift+");
    if (modifiers.contains(KeyModifiers::super))
        out += QStringLiteral("Super+");
    return out;
}

QString keyName(Keysym key)
{
    if (const auto bare = bareKeyNames().find(key); bare != bareKeyNames().end())
        return bare->second;
    if (const auto typing = typingKeyNames().find(key); typing != typingKeyNames().end())
        return typing->second;
    // A keysym without a name still gets a label, in hexadecimal: 0x1234 gives "Key 0x1234".
    return Keys::name(key).value_or(QStringLiteral("Key 0x%1").arg(key, 0, 16));
}

QString label(const KeyChord &chord)
{
    // In a combo the key goes through keyName, so the labels with a side in them serve only for
    // modifier keys bound alone.
    if (!chord.modifiers.isEmpty())
        return modifierPrefix(chord.modifiers) + keyName(chord.key);
    if (const auto found = modifierTable().find(chord.key); found != modifierTable().end())
        return found->second.label;
    return keyName(chord.key);
}

std::optional<QString> symbol(const KeyChord &chord)
{
    if (!chord.modifiers.isEmpty())
        return std::nullopt;
    const auto found = modifierTable().find(chord.key);
    if (found == modifierTable().end())
        return std::nullopt;
    return found->second.symbol;
}

bool collides(const KeyChord &a, const KeyChord &b)
{
    if (a.key != b.key)
        return false;
    // A binding without modifiers claims its key whatever is held with it: F9 collides with
    // Ctrl+F9, while Ctrl+F9 and Alt+F9 can stand side by side.
    if (a.modifiers.isEmpty() || b.modifiers.isEmpty())
        return true;
    return a.modifiers == b.modifiers;
}

const std::set<Keysym> &bareKeys()
{
    static const std::set<Keysym> keys = keysOf(bareKeyNames());
    return keys;
}

const std::set<Keysym> &typingKeys()
{
    static const std::set<Keysym> keys = keysOf(typingKeyNames());
    return keys;
}

HotkeyCaptureOutcome validate(Keysym key, KeyModifiers modifiers)
{
    // Has to come before the modifier test, because Fn is in the modifier table and would be
    // accepted there.
    if (key == XKB_KEY_XF86Fn)
        return Reject{fnKeyMessage};
    // Other modifiers held at the time are dropped, as decodeStored refuses a modifier key that
    // carries any.
    if (isModifierKeyCode(key))
        return Binding{{key, {}}};
    // Refused with any modifiers, so Ctrl+Esc cannot be bound either.
    if (key == escapeKey)
        return Reject{typingKeyMessage};
    // Bits outside the chord set are dropped, so they can neither reach the stored form nor make
    // two presses of one combo unequal.
    const KeyChord chord{key, modifiers & KeyModifiers::chord()};
    const bool holdsChordModifier = chord.modifiers.contains(KeyModifiers::super)
        || chord.modifiers.contains(KeyModifiers::alt) || chord.modifiers.contains(KeyModifiers::control);
    // Shift is not enough to free a typing key: Shift+A is refused, Ctrl+A goes on, and Shift+F5
    // goes on because F5 is a bare key.
    if (!holdsChordModifier && !bareKeys().count(key))
        return Reject{typingKeyMessage};
    // Named here, but the stored code set that carries it to the account's other devices lacks it.
    if (!HotkeyStoredCodes::encode(chord))
        return Reject{unstorableKeyMessage};
    return Binding{chord};
}

namespace {

// The parts of a key's name, upper-cased, modifiers sorted before the key, in one spelling.
QStringList keyNameParts(const QString &name)
{
    // Spaces go first, so "Page Up" and "PageUp" compare equal.
    QStringList parts = name.toUpper().remove(u' ').split(u'+', Qt::SkipEmptyParts);
    for (QString &part : parts) {
        if (part == QLatin1String("META") || part == QLatin1String("LOGO") || part == QLatin1String("WIN"))
            part = QStringLiteral("SUPER");
        else if (part == QLatin1String("CONTROL"))
            part = QStringLiteral("CTRL");
    }
    // The last part is taken as the key and stays last: "Shift+Ctrl+F5" and "Ctrl+Shift+F5" both
    // give CTRL, SHIFT, F5.
    if (parts.size() > 1)
        std::sort(parts.begin(), parts.end() - 1);
    return parts;
}

// One bad character fails the whole text. Letters must be Latin or common to all scripts, while
// signs such as "←" are not letters and pass if printable.
bool readsAsKeyName(const QString &text)
{
    for (const QChar c : text) {
        if (c == u'?' || c == QChar::ReplacementCharacter || c.isNonCharacter() || !c.isPrint())
            return false;
        if (c.isLetter() && c.script() != QChar::Script_Latin && c.script() != QChar::Script_Common)
            return false;
    }
    return true;
}

} // namespace

QString spokenLabel(const KeyChord &chord, const QString &desktopDescription)
{
    const QString own = label(chord);
    const QString described = desktopDescription.trimmed();
    if (described.isEmpty() || !readsAsKeyName(described))
        return own;
    const QStringList theirs = keyNameParts(described);
    // For Ctrl+F9, a desktop that says "Control + F9" names the same key, so the program's own
    // spelling stays.
    if (theirs == keyNameParts(own))
        return own;
    // A modifier key alone is named by its family there ("Alt" for Right Alt).
    if (isModifierOnly(chord) && theirs.size() == 1 && keyNameParts(own).last().endsWith(theirs.first()))
        return own;
    // Works on the desktop's text and not on the upper-cased parts, so its capitals survive:
    // "Meta+F5" becomes "Super+F5".
    QStringList words = described.split(u'+');
    for (QString &word : words) {
        const QString trimmed = word.trimmed();
        if (trimmed.compare(QLatin1String("Meta"), Qt::CaseInsensitive) == 0)
            word = QStringLiteral("Super");
    }
    return words.join(u'+');
}

} // namespace HotkeyKeySpec

void HotkeyCaptureMachine::reset()
{
    heldModifiers.clear();
    candidate.reset();
    sawOtherKey = false;
}

// Follows one press or release of a modifier and gives an outcome once the capture is decided; an
// empty result means keep listening.
std::optional<HotkeyCaptureOutcome> HotkeyCaptureMachine::modifierChanged(Keysym key, bool isDown)
{
    if (!HotkeyKeySpec::isModifierKeyCode(key))
        return std::nullopt;
    // Modifiers still held are forgotten as well, so their later releases find no candidate and
    // bind nothing.
    if (key == HotkeyKeySpec::capsLockKey) {
        reset();
        return HotkeyKeySpec::Binding{{key, {}}};
    }
    if (isDown) {
        // Alt followed by Ctrl leaves no candidate, and letting go of one does not bring it back:
        // all modifiers have to be up before a new candidate can start.
        if (!heldModifiers.empty() || sawOtherKey)
            candidate.reset();
        else
            candidate = key;
        heldModifiers.insert(key);
        return std::nullopt;
    }
    heldModifiers.erase(key);
    // Fn gets this far like any other modifier, and validate then turns it into a refusal.
    if (candidate == key && !sawOtherKey && heldModifiers.empty()) {
        reset();
        return HotkeyKeySpec::validate(key, {});
    }
    // The last release ends a spoiled sequence, so the next modifier pressed can be a candidate
    // again.
    if (heldModifiers.empty())
        reset();
    return std::nullopt;
}

HotkeyCaptureOutcome HotkeyCaptureMachine::otherKeyDown(Keysym key, KeyModifiers modifiers)
{
    candidate.reset();
    // Set only while a modifier is held, because the release of the last modifier is what clears
    // it. Left set after a lone F5, it would spoil the next modifier press.
    sawOtherKey = !heldModifiers.empty();
    return HotkeyKeySpec::validate(key, modifiers);
}

QString HotkeyHints::name(const QString &label)
{
    const QString trimmed = label.trimmed();
    // at() throws for a key it lacks, so the default assistant key has to stay in the modifier
    // table.
    return trimmed.isEmpty() ? modifierTable().at(HotkeyBinding::defaultKeyCode.key).label : trimmed;
}

QString HotkeyHints::keycap(const QString &label)
{
    const QString trimmed = label.trimmed();
    if (trimmed.isEmpty())
        return modifierTable().at(HotkeyBinding::defaultKeyCode.key).keycap;
    // A label that belongs to no modifier key, such as "F9" or "Ctrl+F5", matches nothing here and
    // serves as its own keycap.
    for (const auto &entry : modifierTable()) {
        if (trimmed.compare(entry.second.label, Qt::CaseInsensitive) == 0)
            return entry.second.keycap;
    }
    return trimmed;
}

} // namespace quillstead
