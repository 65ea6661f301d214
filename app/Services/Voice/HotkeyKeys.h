#pragma once

#include "core/Actions/ActionTags/ActionTagPrompt.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <set>
#include <variant>

// How a voice hot key is described and stored. Key codes are the stored bindings' codes (the
// virtual key codes the settings sync carries); platform/Input maps them to this desktop's keys.
namespace quillstead {

enum class HotkeyMode { command, dictation };

// "command" or "dictation", as log lines print it.
const char *printed(HotkeyMode mode);

// The modifiers a combo holds; bits 8 to 11 of an encoded binding.
struct HotkeyModifiers
{
    enum Bit : quint16 { command = 1, shift = 2, option = 4, control = 8 };
    quint16 rawValue = 0;

    bool contains(Bit bit) const { return (rawValue & bit) != 0; }
    bool isEmpty() const { return rawValue == 0; }
    // What a combo's label puts before its key: "Ctrl+Alt+Shift+Super+" in that order whatever the
    // order of the bits; empty for no modifier.
    QString prefix() const;
};

// The family a modifier key belongs to.
enum class BoundModifier { option, command, shift, control, function, capsLock };

namespace BoundModifiers {
std::optional<BoundModifier> forKeyCode(quint16 keyCode);
// The side-specific bit of the event flags for that key; none for Caps Lock and non-modifiers.
std::optional<quint64> deviceDependentMask(quint16 keyCode);
} // namespace BoundModifiers

// An encoded binding: key code in bits 0-7, HotkeyModifiers in bits 8-11, bits 12-15 zero.
namespace HotkeyKeySpec {

inline constexpr quint16 capsLockKeyCode = 57;
inline constexpr quint16 escapeKeyCode = 53;
// Defined in the source file: an inline QString is initialised at start by every file that includes this.
extern const QString typingKeyMessage;

constexpr quint16 keyCodeOf(quint16 encoded)
{
    return encoded & 0xFF;
}
constexpr HotkeyModifiers modifiersOf(quint16 encoded)
{
    return HotkeyModifiers{quint16((encoded >> 8) & 0xF)};
}

// 54 to 63: the ten modifier keys.
bool isModifierKeyCode(quint16 keyCode);
// A modifier key bound alone (no modifier bits).
bool isModifierOnly(quint16 encoded);
// A stored integer as a binding; none outside 1..4095 or for a modifier key with modifier bits.
std::optional<quint16> decodeStored(qint64 raw);

// The name of a non-modifier key: bare-key names, then typing-key names, else "Key <code>".
QString keyName(quint16 keyCode);
QString label(quint16 encoded);
// The symbol-image name of a modifier-only binding; none for keys and combos.
std::optional<QString> symbol(quint16 encoded);
bool collides(quint16 a, quint16 b);

// The keys that may be bound alone (F-keys, Insert, Home, End, Page Up, Page Down).
const std::set<quint16> &bareKeyCodes();
// The keys that type text.
const std::set<quint16> &typingKeyCodes();

struct Binding
{
    quint16 encoded;
    bool operator==(const Binding &) const = default;
};
struct Reject
{
    QString message;
    bool operator==(const Reject &) const = default;
};
} // namespace HotkeyKeySpec

// What a key pressed on a capture screen gives: a binding to keep, or a refusal to show.
using HotkeyCaptureOutcome = std::variant<HotkeyKeySpec::Binding, HotkeyKeySpec::Reject>;

namespace HotkeyKeySpec {
HotkeyCaptureOutcome validate(quint16 keyCode, HotkeyModifiers modifiers);
}

// The capture screens' modifier state: a modifier becomes the binding only when pressed alone and
// released with nothing else pressed in between; any Caps Lock change binds Caps Lock at once.
struct HotkeyCaptureMachine
{
    std::set<quint16> heldModifiers;
    std::optional<quint16> candidate;
    bool sawOtherKey = false;

    std::optional<HotkeyCaptureOutcome> modifierChanged(quint16 keyCode, bool isDown);
    // A key-down that is not a modifier (auto-repeats excluded): ends the candidate and is judged.
    HotkeyCaptureOutcome otherKeyDown(quint16 keyCode, HotkeyModifiers modifiers);

private:
    void reset();
};

namespace HotkeyHints {
// The placeholder of the assistant's system prompt that the assistant key's label replaces.
inline const QString &promptToken = ActionTagPrompt::promptToken;
// The short keycap of a label: a modifier key's word ("Right Alt" gives "Alt", "Left Super" "Super"),
// "Caps Lock" "⇪", "Fn" "fn", an empty label the default key's, any other label itself.
QString keycap(const QString &label);
} // namespace HotkeyHints

} // namespace quillstead
