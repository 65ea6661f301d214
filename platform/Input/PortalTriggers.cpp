/*
 * Turns a key and its modifiers into a portal trigger string, refusing keys the US layout does not
 * place.
 */
#include "platform/Input/PortalTriggers.h"

#include "platform/Input/UsKeyboard.h"

namespace quillstead::PortalTriggers {

std::optional<QString> of(Keysym key, KeyModifiers modifiers)
{
    if (!UsKeyboard::positionOf(key))
        return std::nullopt;
    const std::optional<QString> name = Keys::name(key);
    if (!name)
        return std::nullopt;
    QString trigger;
    // List order fixes prefix order: control and shift with a key named d give CTRL+SHIFT+d.
    for (const auto &[bit, word] :
         {std::pair{KeyModifiers::control, "CTRL+"}, std::pair{KeyModifiers::alt, "ALT+"},
          std::pair{KeyModifiers::shift, "SHIFT+"}, std::pair{KeyModifiers::super, "LOGO+"}}) {
        if (modifiers.contains(bit))
            trigger += QLatin1String(word);
    }
    return trigger + *name;
}

} // namespace quillstead::PortalTriggers
