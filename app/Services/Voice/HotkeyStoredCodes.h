#pragma once

#include "platform/Input/KeyChord.h"

#include <QtGlobal>

#include <optional>

// The stored form of a hot key, as the user defaults and the account's settings carry it: a 16-bit
// integer with the key's code in bits 0-7 and HotkeyModifiers in bits 8-11. Stored files and the
// backend's settings of every device of the account use this code set, so it never changes; this
// is the one place that knows it, and the program names keys by keysym (KeyChord.h) everywhere else.
namespace quillstead {

// The modifiers of a stored binding, bits 8 to 11 of the integer.
struct HotkeyModifiers
{
    enum Bit : quint16 { command = 1, shift = 2, option = 4, control = 8 };
    quint16 rawValue = 0;
    bool operator==(const HotkeyModifiers &) const = default;
};

namespace HotkeyStoredCodes {

// The key of a stored key code; none for a code no PC key matches.
std::optional<Keysym> keyOf(quint16 code);
// The stored key code of a key; none for a key the code set lacks (Pause, Print, the keypad).
std::optional<quint16> codeOf(Keysym key);

// Command is Super and Option is Alt.
KeyModifiers modifiersOf(HotkeyModifiers stored);
// Caps Lock and Fn have no stored bit and are left out.
HotkeyModifiers storedModifiersOf(KeyModifiers modifiers);

// A stored integer's binding; none for a key code no PC key matches.
std::optional<KeyChord> decode(quint16 encoded);
// The integer stored for a binding; none for a key the code set lacks, which cannot be kept.
std::optional<quint16> encode(const KeyChord &chord);

} // namespace HotkeyStoredCodes

} // namespace quillstead
