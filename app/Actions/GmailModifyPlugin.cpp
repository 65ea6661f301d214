/*
 * Hands tag parsing to the plan's parser and the approved change to the shared appliers, which
 * write its outcome into the payload.
 */
#include "app/Actions/GmailModifyPlugin.h"

#include "app/Actions/PluginServices.h"
#include "core/Actions/Appliers/ProposalAppliers.h"
#include "core/Actions/Plugins/GmailModifyPlan.h"

namespace quillstead {

GmailModifyPlugin::GmailModifyPlugin(const PluginServices &services)
    : PlanCardPlugin(&GmailModifyPlan::parse)
    , m_appliers(services.appliers)
{
}

QCoro::Task<ProposalApplication> GmailModifyPlugin::apply(GmailModifyProposalPayload payload, PolicyContext context)
{
    co_await m_appliers.applyGmailModify(payload, std::move(context));
    // Built after the await, because status and errorMessage hold the outcome only then.
    co_return ProposalApplication{payload.status, payload.errorMessage, ChatPayload(payload)};
}

} // namespace quillstead
