#pragma once

// The `browser_handoff` tag: the assistant's remote browser hit a human check and the card shows it
// live; when the user is done, `apply` ends the hand-off session on the cloud instance so the chat
// can resume the assistant.

#include "app/Actions/PlanCardPlugin.h"
#include "core/Actions/BrowserHandoff/BrowserHandoffClient.h"
#include "core/Chat/Payloads/BrowserProposalPayloads.h"

namespace quillstead {

class BrowserHandoffPlugin final : public PlanCardPlugin<BrowserHandoffProposalPayload>
{
public:
    // `instanceHost`: the hand-off client's; by default the cached instance host.
    explicit BrowserHandoffPlugin(BrowserHandoffClient::HostProvider instanceHost = {});
    // Never throws: applied once the session is over (already over included), else failed with the
    // card's text.
    QCoro::Task<ProposalApplication> apply(BrowserHandoffProposalPayload payload, PolicyContext context) override;

    // The card's text for a failed end; none when the session counts as ended.
    static std::optional<QString> failureText(const BrowserHandoffError &error);

private:
    BrowserHandoffClient::HostProvider m_instanceHost;
};

} // namespace quillstead
