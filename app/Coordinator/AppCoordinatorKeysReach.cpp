// Whether the assistant and dictation keys reach Ondi here: the permissions service carries whether
// the desktop serves hotkeys at all, and the keys it takes and never delivers, by the names the
// screens give them.

#include "app/Coordinator/AppCoordinator.h"
#include "app/Services/Account/PermissionsService.h"

#include <utility>

namespace quillstead {

HeldKeysReach AppCoordinator::keysReach() const
{
    const GlobalKeysState &keys = permissions().globalKeys();
    return {GlobalKeysRules::reach(keys, m_assistantKeyLabel), GlobalKeysRules::reach(keys, m_dictationKeyLabel)};
}

void AppCoordinator::followKeysReach()
{
    const HeldKeysReach reach = keysReach();
    if (std::exchange(m_keysReachTold, reach) != reach)
        Q_EMIT keysReachChanged();
}

} // namespace quillstead
