// Approval requests: the items decided one by one or all at once, with the user's edits, and the
// finished batch whose edits and decisions go to the agent.

#include "app/Chat/ChatProposals.h"

#include "app/Chat/ResumeTarget.h"
#include "app/Chat/RewrittenPayload.h"
#include "core/Actions/Policy/OrgPolicy.h"
#include "core/Chat/Presentation/ApprovalResume.h"
#include "core/Services/Diagnostics/Analytics.h"

namespace quillstead {

// Decisions gather on the stored card and leave it in one batch. setApprovalDecision and
// approveAllApprovalItems rewrite the payload through mutateApproval without touching its status,
// so the user can go on changing items. Submitting merges the last edits, turns undecided items
// into skipped ones, marks the whole request applied, stores it and resumes the thread with the
// text built from it. merging serves all three, so an edit lands the same way whichever button
// carried it.
void ChatProposals::submitApprovalRequest(const QString &messageId, const ApprovalEdits &edits)
{
    std::optional<ApprovalRequestPayload> payload = loadedPayload<ApprovalRequestPayload>(messageId);
    // Only a pending request is submitted: a second submit (the card and the HUD) sends nothing.
    if (!payload || payload->status != ProposalStatus::pending)
        return;
    ApprovalRequestPayload submitted = merging(std::move(*payload), edits);
    for (ApprovalRequestPayload::Item &item : submitted.items) {
        // Whatever the user left undecided counts as skipped: with A approved and B pending, A
        // goes out as approved and B as skipped.
        if (item.decision == ApprovalRequestPayload::Decision::pending)
            item.decision = ApprovalRequestPayload::Decision::skipped;
    }
    // With nothing approved the method stops before storing. The skips were set on a local copy,
    // so the stored card stays pending and can be submitted later.
    if (submitted.approvedItems().isEmpty())
        return;
    submitted.status = ProposalStatus::applied;
    const QString resume = ApprovalResume::build(submitted);

    Analytics::shared().capture(QStringLiteral("proposal_approved"),
                                {{QStringLiteral("approval"), QStringLiteral("user")},
                                 {QString::fromLatin1(PolicyAnalytics::propertyKey), false}});
    persistPayload(messageId, submitted);
    m_chat.resumeInThread(ResumeTarget::resolve(threadOf(messageId), m_chat.threads()), resume);
}

// MARK: - approval items

void ChatProposals::setApprovalDecision(const QString &messageId, const QString &itemId,
                                        ApprovalRequestPayload::Decision decision,
                                        const std::optional<QHash<QString, QString>> &edits)
{
    mutateApproval(messageId, [&](ApprovalRequestPayload &payload) {
        // Edits are merged before the toggle and stay in the payload even when this press takes
        // the decision back to pending.
        if (edits && !edits->isEmpty())
            payload = merging(std::move(payload), ApprovalEdits{{itemId, *edits}});
        for (ApprovalRequestPayload::Item &item : payload.items) {
            if (item.id != itemId)
                continue;
            // A second press of the same button undoes the first.
            item.decision = item.decision == decision ? ApprovalRequestPayload::Decision::pending : decision;
            break;
        }
    });
}

// Only undecided items change: with A skipped and B pending, A stays skipped and B becomes
// approved. Nothing is submitted here.
void ChatProposals::approveAllApprovalItems(const QString &messageId, const ApprovalEdits &edits)
{
    mutateApproval(messageId, [&](ApprovalRequestPayload &payload) {
        payload = merging(std::move(payload), edits);
        for (ApprovalRequestPayload::Item &item : payload.items) {
            if (item.decision == ApprovalRequestPayload::Decision::pending)
                item.decision = ApprovalRequestPayload::Decision::approved;
        }
    });
}

void ChatProposals::mutateApproval(const QString &messageId,
                                   const std::function<void(ApprovalRequestPayload &)> &change)
{
    const ChatMessage *found = m_chat.findMessage(messageId);
    if (!found)
        return;
    const auto rewritten = rewrittenPayload<ApprovalRequestPayload>(*found, change);
    if (!rewritten)
        return;
    // findMessage gives a const pointer, so the change goes onto a copy that is then persisted.
    ChatMessage message = *found;
    message.payload = rewritten->second;
    m_chat.persistMessage(message);
}

ApprovalRequestPayload ChatProposals::merging(ApprovalRequestPayload payload, const ApprovalEdits &edits)
{
    if (edits.isEmpty())
        return payload;
    for (ApprovalRequestPayload::Item &item : payload.items) {
        // The outer key is the item id, the inner one the field label; an edit naming an unknown
        // id or label changes nothing.
        const auto entry = edits.constFind(item.id);
        if (entry == edits.cend() || entry->isEmpty())
            continue;
        // Editability is the card's concern; a value sent for a label replaces it.
        for (ApprovalRequestPayload::Field &field : item.fields) {
            if (const auto value = entry->constFind(field.label); value != entry->cend())
                field.value = *value;
        }
    }
    return payload;
}

} // namespace quillstead
