// Custom API connections from their cards: storing one with the pasted key, and approved writes
// through one; both hand the work back to the agent.

#include "app/Chat/ChatProposals.h"

#include "app/Chat/ResumeTarget.h"
#include "core/Actions/Integrations/IntegrationConnectionsClient.h"
#include "core/Actions/Policy/OrgPolicy.h"
#include "core/Services/Coding/Graphemes.h"
#include "core/Services/Coding/TrimmedText.h"

#include <QPointer>

#include <functional>

namespace quillstead {

namespace {

// Both cards follow the same path: beginCardWrite admits the message or answers with a status, the
// network call is awaited, the outcome is written into the payload, and the thread resumes only
// when that outcome is applied. The object may be gone after the wait, so a QPointer is checked
// before members are used again. The send gate is ended last, after the result is stored, because
// isApplyRunning asks it whether edits and rejections must be held back.
const QString writeFailedCopy = QStringLiteral("The write failed.");

// Payload and context are taken by value so that they live in the coroutine's own frame, not in
// the caller's, until the call returns.
QCoro::Task<IntegrationConnectionsClient::WriteResult> executeWrite(IntegrationWritePayload payload,
                                                                    PolicyContext context)
{
    IntegrationConnectionsClient::WriteResult result
        = co_await IntegrationConnectionsClient::shared().executeWrite(std::move(payload), std::move(context));
    co_return result;
}

// An objective selects the shorter text that names the build to finish; without one the agent is
// told to continue with what it had announced.
QString connectResume(const QString &connectionName, const std::optional<QString> &objective)
{
    if (objective) {
        return connectionName + QStringLiteral(" is connected now. Pick up the build where we left off and finish it: ")
            + *objective
            + QStringLiteral("\n\nUse the connection to do the work, ask me only if you're missing something, then "
                             "save it as a reusable helper — and schedule it if it should recur.");
    }
    return connectionName
        + QStringLiteral(
               " is connected now. Don't stop here — continue with whatever you said you'd do next now that it's "
               "live, taking the action right away. If you genuinely need something from me first, ask me the next "
               "question instead.\n\nOnce the work is done, if it's something I'll want again, save ONE reusable "
               "helper (<save_skill_offer>) — check whether you already saved a helper for this workflow first and "
               "never save a near-duplicate — and offer to schedule it (<cron>) if it should recur — turning this "
               "into a repeatable helper is usually the point.");
}

// The text warns the agent that an HTTP success proves only that the request landed, and appends
// the body, when one came back, so the claim can be checked. payload.connection stands in when
// connectionName is absent.
QString writeResume(const IntegrationWritePayload &payload, int status, const std::optional<QString> &responseBody)
{
    QString text = QStringLiteral("Your approved action was accepted (")
        + payload.connectionName.value_or(payload.connection) + QStringLiteral(", HTTP ") + QString::number(status)
        + QStringLiteral("): ") + payload.summary
        + QStringLiteral("\n\nDon't stop here — pick up where you left off: use this result to take the next step or "
                         "finish what I asked, acting right away. The response body below is the source of truth — "
                         "HTTP success only means the request landed. Before telling me something is live, done, or "
                         "enabled, verify the body actually says so (state flags like \"active\"/\"enabled\", the "
                         "fields you set); if it doesn't, fix that first or tell me plainly what state it's really in. "
                         "Only come back to me if you hit a real decision or are missing something.\n\nOnce the WHOLE "
                         "task is done: if it's something I'll want again, save ONE reusable helper "
                         "(<save_skill_offer>) — check whether you already saved a helper for this workflow first and "
                         "never save a near-duplicate — and offer to schedule it (<cron>) if it should recur.");
    // An absent or empty body adds no heading; a long one is shortened first so that it doesn't
    // flood the message.
    if (responseBody && !responseBody->isEmpty())
        text += QStringLiteral("\n\nHere's what it returned:\n") + ChatProposals::compactResponseBody(*responseBody);
    return text;
}

} // namespace

void ChatProposals::resumeAfterConnect(const QString &connectionName, const std::optional<QString> &objective,
                                       const std::optional<QString> &originatingThreadId)
{
    m_chat.resumeInThread(ResumeTarget::resolve(originatingThreadId, m_chat.threads()),
                          connectResume(connectionName, objective));
}

ChatProposals::Arm ChatProposals::applyKind(std::type_identity<ConnectIntegrationPayload>, QString messageId,
                                            ProposalApproval, CardApplyInput input)
{
    std::variant<ConnectIntegrationPayload, ProposalStatus> admitted
        = beginCardWrite<ConnectIntegrationPayload>(messageId);
    // The variant holds a status when the card was not admitted; that status is the answer and no
    // request goes out.
    if (const ProposalStatus *answer = std::get_if<ProposalStatus>(&admitted))
        co_return *answer;
    ConnectIntegrationPayload payload = std::get<ConnectIntegrationPayload>(std::move(admitted));

    const QPointer<ChatProposals> self(this);
    // The pasted key is moved straight into this call and is not put into the payload that is
    // persisted below.
    const IntegrationConnectionsClient::StoreResult stored
        = co_await IntegrationConnectionsClient::shared().storeConnection(payload, std::move(input.secret));
    payload.status = stored.ok ? ProposalStatus::applied : ProposalStatus::failed;
    payload.errorMessage = stored.ok ? std::nullopt : std::optional<QString>(stored.errorMessage);
    // Read before the check on self, so the caller gets the real outcome even when the object is
    // gone and the card can't be updated.
    const ProposalStatus status = payload.status;
    if (!self)
        co_return status;

    persistPayload(messageId, payload);
    // A failed store leaves its error on the card and resumes nothing.
    if (status == ProposalStatus::applied)
        resumeAfterConnect(payload.name, trimmedNonEmpty(payload.objective), threadOf(messageId));
    m_sendGate.end(messageId);
    co_return status;
}

ChatProposals::Arm ChatProposals::applyKind(std::type_identity<IntegrationWritePayload>, QString messageId,
                                            ProposalApproval, CardApplyInput)
{
    std::variant<IntegrationWritePayload, ProposalStatus> admitted = beginCardWrite<IntegrationWritePayload>(messageId);
    if (const ProposalStatus *answer = std::get_if<ProposalStatus>(&admitted))
        co_return *answer;
    IntegrationWritePayload payload = std::get<IntegrationWritePayload>(std::move(admitted));

    const QPointer<ChatProposals> self(this);
    // PolicyScope::run supplies the context as the remaining argument; bind_front keeps its own
    // copy of the payload, which is still needed below for the result.
    const PolicyScopeResult<IntegrationConnectionsClient::WriteResult> scoped
        = co_await PolicyScope::run(std::bind_front(&executeWrite, payload));
    const IntegrationConnectionsClient::WriteResult &result = scoped.value;
    payload.responseStatus = result.status;
    // Blocked is tested before ok, so a policy block makes the card failed whatever the write
    // itself reported.
    if (scoped.blocked) {
        payload.status = ProposalStatus::failed;
        payload.errorMessage = OrgPolicyCopy::blockedCard;
    } else if (result.ok) {
        payload.status = ProposalStatus::applied;
        payload.errorMessage.reset();
    } else {
        payload.status = ProposalStatus::failed;
        payload.errorMessage = result.errorMessage.value_or(writeFailedCopy);
    }
    const ProposalStatus status = payload.status;
    if (!self)
        co_return status;

    if (scoped.blocked && onPolicyNotice)
        onPolicyNotice(OrgPolicyCopy::blockedCard);
    persistPayload(messageId, payload);
    if (status == ProposalStatus::applied)
        m_chat.resumeInThread(ResumeTarget::resolve(threadOf(messageId), m_chat.threads()),
                              writeResume(payload, result.status, result.responseBody));
    m_sendGate.end(messageId);
    co_return status;
}

// Lengths are counted in Graphemes units, not in QChars. Up to 2000 come back unchanged. A body of
// 2600 keeps its first 1500 and last 500, with a marker saying 600 were omitted; head and tail
// must add up to limit for that number to be right.
QString ChatProposals::compactResponseBody(const QString &text)
{
    constexpr qsizetype limit = 2000;
    constexpr qsizetype head = 1500;
    constexpr qsizetype tail = 500;
    const Graphemes characters(text);
    const qsizetype count = characters.count();
    if (count <= limit)
        return text;
    return characters.left(head) + QStringLiteral("\n… [") + QString::number(count - limit)
        + QStringLiteral(" chars omitted] …\n") + characters.mid(count - tail, tail);
}

} // namespace quillstead
