#pragma once

#include "core/Actions/ActionTags/ActionTagPrompt.h"
#include "platform/Input/KeyChord.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <set>
#include <variant>

// How a voice hot key is described: a key named by keysym with the Linux modifiers held with it
// (KeyChord.h). The stored form is HotkeyStoredCodes' business alone.
namespace quillstead {

// `command` is the assistant key's mode.
enum class HotkeyMode { assistant, dictation };

// "assistant" or "dictation", as log lines print it.
const char *printed(HotkeyMode mode);

// The family a modifier key belongs to.
enum class BoundModifier { alt, super, shift, control, function, capsLock };

namespace BoundModifiers {
std::optional<BoundModifier> forKeyCode(Keysym key);
// The side-specific bit of the event flags the stored bindings came with; none for Caps Lock and
// other keys.
std::optional<quint64> deviceDependentMask(Keysym key);
} // namespace BoundModifiers

namespace HotkeyKeySpec {

inline constexpr Keysym capsLockKey = XKB_KEY_Caps_Lock;
inline constexpr Keysym escapeKey = XKB_KEY_Escape;
// Defined in the source file: an inline QString is initialised at start by every file that includes this.
extern const QString typingKeyMessage;
extern const QString unstorableKeyMessage;
extern const QString fnKeyMessage;

// The ten modifier keys: Shift, Ctrl, Alt and Super on each side, Caps Lock and Fn.
bool isModifierKeyCode(Keysym key);
// A modifier key bound alone (no modifiers held with it).
bool isModifierOnly(const KeyChord &chord);
// A stored integer as a binding; none outside 1..4095, for a modifier key with modifier bits, for Fn
// (no PC keyboard reports it), or for a key code no PC key matches.
std::optional<KeyChord> decodeStored(qint64 raw);

// What a combo's label puts before its key: "Ctrl+Alt+Shift+Super+" in that order; empty for none.
QString modifierPrefix(KeyModifiers modifiers);
// The name of a non-modifier key: bare-key names, then typing-key names, else the keysym's own
// name ("Pause", "Print").
QString keyName(Keysym key);
QString label(const KeyChord &chord);
// The name said for a binding the desktop triggers with `desktopDescription` (the portal's
// trigger_description, "F9", "Meta+F5"): the desktop's where it names another key, in this program's
// words (Super, not Meta); the binding's own label where it names the same key, says nothing, or
// reads as no key name (a modifier key alone comes back garbled from some desktops).
QString spokenLabel(const KeyChord &chord, const QString &desktopDescription);
// The symbol-image name of a modifier-only binding; none for keys and combos.
std::optional<QString> symbol(const KeyChord &chord);
bool collides(const KeyChord &a, const KeyChord &b);

// The keys that may be bound alone (F-keys, Insert, Home, End, Page Up, Page Down).
const std::set<Keysym> &bareKeys();
// The keys that type text.
const std::set<Keysym> &typingKeys();

struct Binding
{
    KeyChord chord;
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
HotkeyCaptureOutcome validate(Keysym key, KeyModifiers modifiers);
}

// The capture screens' modifier state: a modifier becomes the binding only when pressed alone and
// released with nothing else pressed in between; any Caps Lock change binds Caps Lock at once.
struct HotkeyCaptureMachine
{
    std::set<Keysym> heldModifiers;
    std::optional<Keysym> candidate;
    bool sawOtherKey = false;

    std::optional<HotkeyCaptureOutcome> modifierChanged(Keysym key, bool isDown);
    // A key-down that is not a modifier (auto-repeats excluded): ends the candidate and is judged.
    HotkeyCaptureOutcome otherKeyDown(Keysym key, KeyModifiers modifiers);

private:
    void reset();
};

namespace HotkeyHints {
// The placeholder of the assistant's system prompt that the assistant key's label replaces.
inline const QString &promptToken = ActionTagPrompt::promptToken;
// The short keycap of a label: a modifier key's word ("Right Alt" gives "Alt", "Left Super" "Super"),
// "Caps Lock" "Caps" (a word, as the other modifiers' caps are), "Fn" "fn", an empty label the default
// key's, any other label itself.
QString keycap(const QString &label);
// The key as a sentence names it ("hold Right Alt anywhere"): the whole label with its side, as only
// that key is grabbed; an empty label the default key's.
QString name(const QString &label);
} // namespace HotkeyHints

} // namespace quillstead
