#pragma once

#include "platform/Input/KeyChord.h"

#include <QString>

#include <optional>

namespace quillstead::PortalTriggers {

// A key and its combo's modifiers in the shortcuts syntax the desktop portal takes as a preferred
// trigger: modifiers, then the key's keysym ("LOGO+F5", "CTRL+SHIFT+d", "Alt_R"). None for a key
// no PC keyboard has (Fn).
std::optional<QString> of(Keysym key, KeyModifiers modifiers);

} // namespace quillstead::PortalTriggers
