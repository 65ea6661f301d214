#pragma once

#include "platform/Input/KeyChord.h"

#include <QByteArray>

#include <map>
#include <optional>

namespace quillstead::UsKeyboard {

// The US layout of a PC keyboard, which names the keys (KeyChord.h): each key's XKB name
// ("RALT", "FK05", "AC01") and the keysym its first level gives, as xkbcommon compiles it.

// The key that sits where the XKB name says; none for a position the layout leaves empty.
std::optional<Keysym> keyAt(const QByteArray &xkbName);
// The reverse; none for a keysym no key of the layout gives on its first level (Fn).
std::optional<QByteArray> positionOf(Keysym key);
// Every key by its evdev key code (what an X server with the usual keyboard reports).
const std::map<quint32, Keysym> &byKeyCode();

} // namespace quillstead::UsKeyboard
