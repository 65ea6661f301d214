#pragma once

// The `cron` tag: a recurring scheduled prompt, new or an edit of an existing job, saved on the
// backend once the card is approved (through the core appliers' scheduled-job client). Main thread.

#include "app/Actions/PluginServices.h"
#include "core/Actions/Plugins/ActionPlugin.h"
#include "core/Chat/Payloads/CronProposalPayload.h"

namespace quillstead {

class CronPlugin final : public ProposalPlugin<CronProposalPayload>
{
public:
    explicit CronPlugin(PluginServices services);

    QString systemPromptFragment() const override;
    QCoro::Task<ActionExecution> execute(TagFields fields, PolicyContext context) override;
    QCoro::Task<PlanParseResult<CronProposalPayload>> propose(TagFields fields) override;
    QCoro::Task<ProposalApplication> apply(CronProposalPayload payload, PolicyContext context) override;

private:
    PluginServices m_services;
};

} // namespace quillstead
