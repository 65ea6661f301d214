// Saving a login the assistant asked for into the user's vault, from its card.

#include "app/Chat/ChatProposals.h"

#include "core/Actions/Integrations/VaultClient.h"
#include "core/Actions/Plugins/VaultRequestPlan.h"
#include "core/Actions/Policy/OrgPolicy.h"
#include "core/Services/Diagnostics/Analytics.h"

#include <QJsonObject>
#include <QPointer>

namespace quillstead {

namespace {

const QString vaultFallbackCopy = QStringLiteral("Couldn't save the login. Try again.");

// The credentials live here and in the request only; the caller's copies die with the operation.
QCoro::Task<std::optional<QString>> saveLogin(QString site, QString username, QString password,
                                              std::optional<QString> totpSecret, PolicyContext policy)
{
    // The result reads the other way round from a bool: no value means the login was saved, and a
    // text is the reason to show on the card. Standard exceptions end here, so the caller can
    // always go on to settle the card's status.
    try {
        co_await VaultClient::shared().put(std::move(site), std::move(username), std::move(password),
                                           std::move(totpSecret), std::move(policy));
        co_return std::nullopt;
    } catch (const VaultClient::ClientError &error) {
        co_return error.errorDescription().value_or(vaultFallbackCopy);
    } catch (const std::exception &) {
        co_return vaultFallbackCopy;
    }
}

} // namespace

ChatProposals::Arm ChatProposals::applyKind(std::type_identity<VaultRequestProposalPayload>, QString messageId,
                                            ProposalApproval, CardApplyInput input)
{
    // Either the payload, when this call may go ahead, or the status to answer with at once. In
    // the second case no request is made and the gate is not ended here.
    std::variant<VaultRequestProposalPayload, ProposalStatus> admitted
        = beginCardWrite<VaultRequestProposalPayload>(messageId);
    if (const ProposalStatus *answer = std::get_if<ProposalStatus>(&admitted))
        co_return *answer;
    VaultRequestProposalPayload payload = std::get<VaultRequestProposalPayload>(std::move(admitted));

    // The object may be destroyed while the coroutine is suspended in the request. This pointer is
    // taken before the wait and then turns null, which is what the check after it relies on.
    const QPointer<ChatProposals> self(this);
    const PolicyContext policy = PolicyContext::fresh();
    const std::optional<QString> failure = co_await saveLogin(
        payload.site, std::move(input.username), std::move(input.password), std::move(input.totpSecret), policy);
    // Read only after the request has finished, since a block is noted in the recorder while the
    // request runs. It takes precedence over the client's own error text on the card.
    const bool blocked = policy.recorder()->blocked().has_value();
    if (!failure) {
        payload.status = ProposalStatus::applied;
        payload.errorMessage.reset();
    } else {
        payload.status = ProposalStatus::failed;
        payload.errorMessage = blocked ? OrgPolicyCopy::blockedCard : *failure;
    }
    const ProposalStatus status = payload.status;
    if (!self)
        co_return status;

    if (blocked && onPolicyNotice)
        onPolicyNotice(OrgPolicyCopy::blockedCard);
    persistPayload(messageId, payload);
    // An ordinary failure, such as a refused request, is not counted; a saved login and a policy
    // block are, told apart by the policy property.
    if (blocked || status == ProposalStatus::applied) {
        Analytics::shared().capture(QStringLiteral("proposal_approved"),
                                    {{QStringLiteral("approval"), QStringLiteral("user")},
                                     {QString::fromLatin1(PolicyAnalytics::propertyKey), blocked}});
    }
    // The thread resumes only after a save, and the message it gets is built from the site alone,
    // not from the username or password.
    if (status == ProposalStatus::applied)
        m_chat.resumeInThread(threadOf(messageId), VaultRequestPlan::savedMessage(payload.site));
    // Ended last, once the new status is persisted, so the card's write stays marked as running
    // until its outcome is stored.
    m_sendGate.end(messageId);
    co_return status;
}

} // namespace quillstead
