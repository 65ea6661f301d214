#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <xkbcommon/xkbcommon-keysyms.h>

#include <optional>

namespace quillstead {

// A key of a PC keyboard, named by the X keysym the US layout gives it (XKB_KEY_Alt_R, XKB_KEY_F5,
// XKB_KEY_a). The name stays with the physical key whatever layout is in use: a grab and a portal
// trigger take the same key on an AZERTY keyboard as on a QWERTY one, and Right Alt stays Right Alt
// where the layout makes it AltGr. Fn, which a PC keyboard keeps to itself, is XKB_KEY_XF86Fn.
using Keysym = quint32;

// Modifiers by X11's core masks; Fn has none there and takes a bit above them.
struct KeyModifiers
{
    enum Bit : quint16 {
        shift = 0x1,    // ShiftMask
        capsLock = 0x2, // LockMask: held after the key turned the lock on
        control = 0x4,  // ControlMask
        alt = 0x8,      // Mod1Mask
        super = 0x40,   // Mod4Mask
        function = 0x100,
    };
    quint16 bits = 0;

    constexpr bool contains(Bit bit) const { return (bits & bit) != 0; }
    constexpr bool isEmpty() const { return bits == 0; }
    constexpr bool operator==(const KeyModifiers &) const = default;
    friend constexpr KeyModifiers operator|(KeyModifiers a, KeyModifiers b) { return {quint16(a.bits | b.bits)}; }
    friend constexpr KeyModifiers operator|(KeyModifiers a, Bit b) { return {quint16(a.bits | b)}; }
    friend constexpr KeyModifiers operator&(KeyModifiers a, KeyModifiers b) { return {quint16(a.bits & b.bits)}; }

    // The family a modifier key's press holds (Caps Lock's is its lock); none for other keys.
    static KeyModifiers familyOf(Keysym key);
    // Shift, Ctrl, Alt and Super: the ones a combo holds.
    static constexpr KeyModifiers chord() { return {quint16(shift | control | alt | super)}; }
};

// A binding: a key and the modifiers held with it. A modifier key is bound alone.
struct KeyChord
{
    Keysym key = 0;
    KeyModifiers modifiers;
    constexpr bool operator==(const KeyChord &) const = default;
};

namespace Keys {

// The ten modifier keys: Shift, Ctrl, Alt and Super on each side, Caps Lock and Fn.
bool isModifier(Keysym key);
// The keysym's name as X writes it ("Alt_R", "F5", "Prior", "a"); none for a value no keysym has.
std::optional<QString> name(Keysym key);

} // namespace Keys

} // namespace quillstead

Q_DECLARE_METATYPE(quillstead::KeyChord)
