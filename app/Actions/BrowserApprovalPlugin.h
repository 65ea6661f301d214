#pragma once

// The `browser_approval` tag: the assistant's remote browser refused a purchase; once the user
// approves the card, the chat API mints a one-use approval token for the refused click, or holds
// the request for the organisation's admin.

#include "app/Actions/PlanCardPlugin.h"
#include "core/Actions/Send/MoneyApprovalClient.h"
#include "core/Chat/Payloads/BrowserProposalPayloads.h"

namespace quillstead {

class BrowserApprovalPlugin final : public PlanCardPlugin<BrowserApprovalProposalPayload>
{
public:
    BrowserApprovalPlugin();
    // Never throws: applied with the token, applied and waiting for the admin, or failed with the
    // card's text.
    QCoro::Task<ProposalApplication> apply(BrowserApprovalProposalPayload payload, PolicyContext context) override;

    // The outcome written into the payload at `now`.
    static void record(const MoneyApprovalClient::Outcome &outcome, BrowserApprovalProposalPayload &payload,
                       const QDateTime &now);
};

} // namespace quillstead
