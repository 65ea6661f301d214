#include "app/Actions/GmailModifyPlugin.h"

#include "core/Actions/Appliers/ProposalAppliers.h"
#include "core/Actions/Plugins/GmailModifyPlan.h"
#include "core/Services/Config/AppConfig.h"

namespace quillstead {

GmailModifyPlugin::GmailModifyPlugin()
    : PlanCardPlugin(&GmailModifyPlan::parse)
{
}

QCoro::Task<ProposalApplication> GmailModifyPlugin::apply(GmailModifyProposalPayload payload, PolicyContext context)
{
    // Read at each approval: a base configured while the application runs applies at once.
    ProposalAppliers appliers(AppConfig::shared().raw(AppConfig::IntegrationsApiBaseUrl).value_or(QString()),
                              QString());
    appliers.setIntegrationsBearer(ProposalAppliers::IntegrationsBearer::storedAccessToken);
    co_await appliers.applyGmailModify(payload, std::move(context));
    co_return ProposalApplication{payload.status, payload.errorMessage, ChatPayload(payload)};
}

} // namespace quillstead
