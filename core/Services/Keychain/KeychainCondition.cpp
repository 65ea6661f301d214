/*
 * Turns an operation's status into the condition the person is told, with any status that has no
 * case of its own taken as a refusal.
 */
#include "core/Services/Keychain/KeychainCondition.h"

#include "core/Services/Keychain/KeychainBackend.h"

namespace quillstead::KeychainConditionRules {

KeychainCondition ofStatus(qint32 status, bool persists)
{
    switch (status) {
    // A missing item is still a proper answer from the keyring, so it counts like success.
    case 0:
    case KeychainStatus::itemNotFound:
        return persists ? KeychainCondition::kept : KeychainCondition::inMemory;
    case KeychainStatus::locked:
        return KeychainCondition::locked;
    case KeychainStatus::noKeyring:
        return KeychainCondition::noKeyring;
    case KeychainStatus::notAnswering:
        return KeychainCondition::silent;
    case UnavailableKeychainItems::status:
        return KeychainCondition::inMemory;
    default:
        return KeychainCondition::refusing;
    }
}

} // namespace quillstead::KeychainConditionRules
