#pragma once

#include "app/Actions/PlanCardPlugin.h"
#include "core/Chat/Payloads/GmailModifyProposalPayload.h"

namespace quillstead {

class ProposalAppliers;
struct PluginServices;

// Archives Gmail messages or changes their read state once the user approved the card: one call to
// the integrations API, which reaches Gmail itself, with the stored sign-in access token. No Google
// token is minted here.
class GmailModifyPlugin final : public PlanCardPlugin<GmailModifyProposalPayload>
{
public:
    explicit GmailModifyPlugin(const PluginServices &services);
    // Never throws: the payload comes back applied with the count changed, or failed with the text.
    QCoro::Task<ProposalApplication> apply(GmailModifyProposalPayload payload, PolicyContext context) override;

private:
    ProposalAppliers &m_appliers;
};

} // namespace quillstead
