#include "app/Actions/GmailModifyPlugin.h"

#include "core/Actions/ActionTags/ActionTagPrompt.h"
#include "core/Actions/Appliers/ProposalAppliers.h"
#include "core/Actions/Plugins/GmailModifyPlan.h"
#include "core/Services/Config/AppConfig.h"

namespace quillstead {

namespace {

const QString tag = QStringLiteral("gmail_modify");

} // namespace

QString GmailModifyPlugin::tagName() const
{
    return tag;
}

QString GmailModifyPlugin::systemPromptFragment() const
{
    return ActionTagPrompt::fragment(tag);
}

QCoro::Task<ActionExecution> GmailModifyPlugin::execute(TagFields, PolicyContext)
{
    co_return ActionExecution::failed(QString(), tag + QStringLiteral(" plugin uses propose/apply path"));
}

QCoro::Task<PlanParseResult<GmailModifyProposalPayload>> GmailModifyPlugin::propose(TagFields fields)
{
    co_return GmailModifyPlan::parse(fields);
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
