#include "app/Settings/Panels/HotkeysPanelRules.h"

#include "app/Services/Voice/HotkeyBinding.h"

namespace quillstead::HotkeysPanelRules {

std::optional<QString> capture(HotkeyBinding &binding, HotkeySection section, quint16 proposed)
{
    const bool delegate = section == HotkeySection::delegate;
    auto refusal = HotkeyBinding::collisionMessage(proposed, delegate ? binding.dictationKeyCode() : binding.keyCode(),
                                                   delegate ? QStringLiteral("dictation") : QStringLiteral("Ondi"));
    if (refusal)
        return refusal;
    if (delegate)
        binding.update(proposed);
    else
        binding.updateDictation(proposed);
    return std::nullopt;
}

} // namespace quillstead::HotkeysPanelRules
