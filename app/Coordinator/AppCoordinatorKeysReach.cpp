// Whether the assistant and dictation keys reach Ondi here: the permissions service carries the
// keys this desktop takes and never delivers, by the names the screens give them.

#include "app/Coordinator/AppCoordinator.h"
#include "app/Services/Account/PermissionsService.h"

#include <utility>

namespace quillstead {

HeldKeysReach AppCoordinator::keysReach() const
{
    const GlobalKeysState &keys = permissions().globalKeys();
    return {GlobalKeysRules::reaches(keys, m_assistantKeyLabel), GlobalKeysRules::reaches(keys, m_dictationKeyLabel)};
}

void AppCoordinator::followKeysReach()
{
    const HeldKeysReach reach = keysReach();
    if (std::exchange(m_keysReachTold, reach) != reach)
        Q_EMIT keysReachChanged();
}

} // namespace quillstead
