/*
 * Decides whether a card is drawn normally, held inert while the policy is unknown, or blocked
 * with a reason. The checks run from cheap to costly: the kind's table lookup, then the fetch
 * state and the policy, and the card's own status last, because reading it may mean parsing JSON.
 * Both decide() overloads share this path, the payload one merely wrapping isPending() as the
 * question.
 */
#include "core/Actions/Policy/PreflightGateRules.h"

#include "core/Actions/Policy/ClientActionGate.h"
#include "core/Services/Coding/WireEnum.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace quillstead {

bool PreflightGateRules::isGatedKind(MessageKind kind)
{
    return PolicyPreflight::kindCapability().contains(kind) || PolicyPreflight::kindWriteProvider().contains(kind);
}

bool PreflightGateRules::isPending(const std::optional<QByteArray> &payload)
{
    if (!payload)
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(*payload);
    if (!document.isObject())
        return false;
    const QJsonValue status = document.object().value(QLatin1String("status"));
    if (!status.isString())
        return false;
    return fromRawValue<ProposalStatus>(status.toString()) == ProposalStatus::pending;
}

PreflightGateDecision PreflightGateRules::decide(const EffectivePolicy &policy, EffectivePolicyStore::FetchState fetch,
                                                 MessageKind kind, const std::optional<QByteArray> &payload)
{
    // Capturing by reference is fine because the other overload asks the question before it
    // returns and doesn't keep it.
    return decide(policy, fetch, kind, [&payload] { return isPending(payload); });
}

PreflightGateDecision PreflightGateRules::decide(const EffectivePolicy &policy, EffectivePolicyStore::FetchState fetch,
                                                 MessageKind kind, const std::function<bool()> &pending)
{
    if (!isGatedKind(kind))
        return {};
    // Before the first fetch the policy's content is not consulted, so no reason can be given yet.
    if (fetch == EffectivePolicyStore::FetchState::awaitingFirst)
        return pending() ? PreflightGateDecision{PreflightGateDecision::State::pending, {}} : PreflightGateDecision{};
    const std::optional<QString> reason = PolicyPreflight::blockReason(policy, kind);
    // The order spares the parse: for a kind the policy allows, `pending` is never called. A
    // refused kind whose card is no longer waiting stays ungated, so settled cards are not dimmed.
    if (!reason || !pending())
        return {};
    return {PreflightGateDecision::State::blocked, *reason};
}

} // namespace quillstead
