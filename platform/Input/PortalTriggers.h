#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace quillstead::PortalTriggers {

// A stored key code and combo mask (see GlobalKeySource.h) in the shortcuts syntax the desktop
// portal takes as a preferred trigger: modifiers, then the key's keysym on a US layout
// ("LOGO+F5", "CTRL+SHIFT+d", "Alt_R"). None for a key no PC keyboard has (Fn).
std::optional<QString> of(quint16 keyCode, quint16 mask);

} // namespace quillstead::PortalTriggers
