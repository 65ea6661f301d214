/*
 * Carries the coordinator's two proposal calls to the chat's proposal handler, and drops them
 * without a word once the chat is gone.
 */
#pragma once

#include "app/Chat/ChatProposals.h"
#include "app/Chat/ChatViewModel.h"
#include "app/Coordinator/CoordinatorServices.h"
#include "core/Services/Async/Async.h"

#include <QPointer>

namespace quillstead {

// The coordinator's proposal calls, answered by the chat view model.
class ChatProposalActions final : public ProposalActions
{
public:
    explicit ChatProposalActions(ChatViewModel &chat)
        : m_chat(&chat)
    {
    }

    void rejectProposal(const QString &messageId) override
    {
        if (m_chat)
            m_chat->proposals().rejectProposal(messageId);
    }
    void recheckPendingPurchaseApprovals() override
    {
        if (m_chat)
            detach(m_chat->proposals().recheckPendingPurchaseApprovals(),
                   "ChatViewModel.recheckPendingPurchaseApprovals");
    }

private:
    // Turns null when the chat is destroyed, which is what both methods test; a plain reference
    // would dangle there.
    QPointer<ChatViewModel> m_chat;
};

} // namespace quillstead
