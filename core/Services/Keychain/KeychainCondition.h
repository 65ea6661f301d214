#pragma once

#include "core/Services/Coding/WireEnum.h"

#include <QtGlobal>

namespace quillstead {

// What the keyring did with this run's items, as the person is told it. Only `kept` means a later
// run finds them; in every other case the items live in this run's memory.
enum class KeychainCondition {
    unknown,  // nothing asked yet, or a request is still out
    kept,     // the keyring stores and answers
    inMemory, // no keyring on this desktop
    locked,
    noKeyring, // a keyring without a collection to keep items in
    refusing,  // the keyring answered with another error
    silent,    // no answer within the time limit
};

template <>
struct WireEnumTraits<KeychainCondition>
{
    static constexpr std::string_view typeName = "KeychainCondition";
    static constexpr std::array cases{
        std::pair{KeychainCondition::unknown, std::string_view("unknown")},
        std::pair{KeychainCondition::kept, std::string_view("kept")},
        std::pair{KeychainCondition::inMemory, std::string_view("in-memory")},
        std::pair{KeychainCondition::locked, std::string_view("locked")},
        std::pair{KeychainCondition::noKeyring, std::string_view("no-keyring")},
        std::pair{KeychainCondition::refusing, std::string_view("refusing")},
        std::pair{KeychainCondition::silent, std::string_view("silent")},
    };
};

namespace KeychainConditionRules {

// The condition an operation's status stands for; 0 is `kept` where the keychain persists, else
// `inMemory`.
KeychainCondition ofStatus(qint32 status, bool persists);
// Whether what was saved in this condition is kept beyond the run.
inline bool remembers(KeychainCondition condition)
{
    return condition == KeychainCondition::kept || condition == KeychainCondition::unknown;
}

} // namespace KeychainConditionRules

} // namespace quillstead
