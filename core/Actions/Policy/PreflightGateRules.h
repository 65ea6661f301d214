#pragma once

// Whether a thread row's card is held back by the organisation policy. The row asks for every
// message it draws, so the common answer (a kind no preflight table names) reads nothing else.

#include "core/Actions/Policy/EffectivePolicyStore.h"
#include "core/Chat/Model/ChatWireEnums.h"

#include <QByteArray>
#include <QString>

#include <functional>

#include <optional>

namespace quillstead {

struct PreflightGateDecision
{
    enum class State {
        ungated,
        // The policy is not known yet for this account: a card still waiting is inert, without a notice.
        pending,
        // The policy refuses the kind: the card waits dimmed and inert above the reason.
        blocked,
    };
    State state = State::ungated;
    QString reason; // blocked only

    bool operator==(const PreflightGateDecision &) const = default;
};

namespace PreflightGateRules {

// A kind one of the preflight tables names.
bool isGatedKind(MessageKind kind);
// The payload reads as a JSON object whose "status" is "pending"; nothing else of it is read.
bool isPending(const std::optional<QByteArray> &payload);
PreflightGateDecision decide(const EffectivePolicy &policy, EffectivePolicyStore::FetchState fetch, MessageKind kind,
                             const std::optional<QByteArray> &payload);
// The same with the card's waiting asked of `pending`, only when the answer needs it: a row that has
// its payload decoded reads the status there instead of parsing the bytes again.
PreflightGateDecision decide(const EffectivePolicy &policy, EffectivePolicyStore::FetchState fetch, MessageKind kind,
                             const std::function<bool()> &pending);

} // namespace PreflightGateRules

} // namespace quillstead
