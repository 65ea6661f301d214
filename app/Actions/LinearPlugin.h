#pragma once

// Creates a Linear issue once the user approved its card: one call to the integrations API, which
// reaches Linear itself, with the stored sign-in access token. The application holds no Linear
// credential.

#include "app/Actions/PlanCardPlugin.h"
#include "core/Chat/Payloads/LinearIssueProposalPayload.h"

namespace quillstead {

class ProposalAppliers;
struct PluginServices;

class LinearPlugin final : public PlanCardPlugin<LinearIssueProposalPayload>
{
public:
    explicit LinearPlugin(const PluginServices &services);
    // Never throws: the payload comes back applied with the issue's identifier and link, or failed
    // with the card's text and the rest unchanged.
    QCoro::Task<ProposalApplication> apply(LinearIssueProposalPayload payload, PolicyContext context) override;

private:
    ProposalAppliers &m_appliers;
};

} // namespace quillstead
