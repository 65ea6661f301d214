/*
 * Sorts keysyms into modifier families and looks up their names; the modifier test relies on the
 * family table, so a key added there becomes a modifier everywhere.
 */
#include "platform/Input/KeyChord.h"

#include <xkbcommon/xkbcommon.h>

namespace quillstead {

KeyModifiers KeyModifiers::familyOf(Keysym key)
{
    switch (key) {
    case XKB_KEY_Shift_L:
    case XKB_KEY_Shift_R:
        return {shift};
    case XKB_KEY_Control_L:
    case XKB_KEY_Control_R:
        return {control};
    case XKB_KEY_Alt_L:
    case XKB_KEY_Alt_R:
        return {alt};
    case XKB_KEY_Super_L:
    case XKB_KEY_Super_R:
        return {super};
    case XKB_KEY_Caps_Lock:
        return {capsLock};
    case XKB_KEY_XF86Fn:
        return {function};
    default:
        return {};
    }
}

bool Keys::isModifier(Keysym key)
{
    return !KeyModifiers::familyOf(key).isEmpty();
}

std::optional<QString> Keys::name(Keysym key)
{
    char buffer[64];
    const int length = xkb_keysym_get_name(key, buffer, sizeof buffer);
    // xkbcommon writes a keysym without a name as hex digits.
    if (length <= 0 || QByteArray(buffer).startsWith("0x"))
        return std::nullopt;
    // The returned length may exceed the buffer, so it is capped at 63 characters.
    return QString::fromLatin1(buffer, qMin(length, int(sizeof buffer) - 1));
}

} // namespace quillstead
