/*
 * Passes the card's payload to the appliers, which leave the outcome in it; the status and error
 * are therefore read from that payload only once the await has finished.
 */
#include "app/Actions/LinearPlugin.h"

#include "app/Actions/PluginServices.h"
#include "core/Actions/Appliers/ProposalAppliers.h"
#include "core/Actions/Plugins/LinearIssuePlan.h"

namespace quillstead {

LinearPlugin::LinearPlugin(const PluginServices &services)
    : PlanCardPlugin(&LinearIssuePlan::parse)
    , m_appliers(services.appliers)
{
}

QCoro::Task<ProposalApplication> LinearPlugin::apply(LinearIssueProposalPayload payload, PolicyContext context)
{
    co_await m_appliers.applyLinearIssue(payload, std::move(context));
    co_return ProposalApplication{payload.status, payload.errorMessage, ChatPayload(payload)};
}

} // namespace quillstead
