#include "app/Actions/LinearPlugin.h"

#include "core/Actions/Appliers/ProposalAppliers.h"
#include "core/Actions/Plugins/LinearIssuePlan.h"
#include "core/Services/Config/AppConfig.h"

namespace quillstead {

LinearPlugin::LinearPlugin()
    : PlanCardPlugin(&LinearIssuePlan::parse)
{
}

QCoro::Task<ProposalApplication> LinearPlugin::apply(LinearIssueProposalPayload payload, PolicyContext context)
{
    // Read at each approval: a base configured while the application runs applies at once.
    ProposalAppliers appliers(AppConfig::shared().raw(AppConfig::IntegrationsApiBaseUrl).value_or(QString()),
                              QString());
    appliers.setIntegrationsBearer(ProposalAppliers::IntegrationsBearer::storedAccessToken);
    co_await appliers.applyLinearIssue(payload, std::move(context));
    co_return ProposalApplication{payload.status, payload.errorMessage, ChatPayload(payload)};
}

} // namespace quillstead
