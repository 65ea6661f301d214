#pragma once

// The `cron` tag: a recurring scheduled prompt, new or an edit of an existing job, saved on the
// backend once the card is approved (through the core appliers' scheduled-job client). Main thread.

#include "core/Actions/Plugins/ActionPlugin.h"
#include "core/Chat/Payloads/CronProposalPayload.h"

namespace quillstead {

class ProposalAppliers;
class ScheduledJobsSource;

class CronPlugin final : public ProposalPlugin<CronProposalPayload>
{
public:
    // Each collaborator left out is the application's shared one, looked up when used; none is owned.
    explicit CronPlugin(ProposalAppliers *appliers = nullptr, ScheduledJobsSource *jobs = nullptr);

    QString tagName() const override;
    QString systemPromptFragment() const override;
    QCoro::Task<ActionExecution> execute(TagFields fields, PolicyContext context) override;
    QCoro::Task<PlanParseResult<CronProposalPayload>> propose(TagFields fields) override;
    QCoro::Task<ProposalApplication> apply(CronProposalPayload payload, PolicyContext context) override;

private:
    ProposalAppliers *m_appliers;
    ScheduledJobsSource *m_jobs;
};

} // namespace quillstead
