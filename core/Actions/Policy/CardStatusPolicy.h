#pragma once

// The status word in a card's header, where the organisation's refusal of a card reads as itself:
// "turned off", never "failed", since trying again would be refused again.

#include "core/Actions/Policy/OrgPolicy.h"
#include "core/Chat/Payloads/CardKinds.h"

namespace quillstead::CardStatusPolicy {

inline const QString refusedWord = QStringLiteral("turned off");

template <typename Payload>
QString word(const Payload &payload)
{
    if constexpr (requires { payload.errorMessage; }) {
        if (payload.status == ProposalStatus::failed && OrgPolicyCopy::isBlockedMessage(payload.errorMessage))
            return refusedWord;
    }
    return CardKindTable::statusWord(payload);
}

} // namespace quillstead::CardStatusPolicy
