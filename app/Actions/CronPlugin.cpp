/*
 * Turns a schedule tag into a card and saves the job once the card is approved. The core builder
 * does the parsing; `propose` then adjusts an edit using the jobs already loaded, if there are
 * any. `apply` leaves the saving to the core applier and reads the result back from the payload.
 */
#include "app/Actions/CronPlugin.h"

#include "core/Actions/ActionTags/ActionTagPrompt.h"
#include "core/Actions/ActionTags/ProposalBuilders.h"
#include "core/Actions/Appliers/CronJobsClient.h"
#include "core/Actions/Appliers/ProposalAppliers.h"

#include <algorithm>

namespace quillstead {

namespace {

using Proposed = PlanParseResult<CronProposalPayload>;

} // namespace

CronPlugin::CronPlugin(PluginServices services)
    : m_services(std::move(services))
{
}

QString CronPlugin::systemPromptFragment() const
{
    return ActionTagPrompt::fragment(tagName());
}

QCoro::Task<ActionExecution> CronPlugin::execute(TagFields, PolicyContext)
{
    co_return ActionExecution::failed(QString(), QStringLiteral("cron plugin uses propose/apply path"));
}

QCoro::Task<Proposed> CronPlugin::propose(TagFields fields)
{
    const TagProposalParser::Outcome built = TagProposalParser::proposeCron(fields);
    if (!built.isProposal() || !built.payload)
        co_return Proposed::error(built.error);
    CronProposalPayload payload = std::get<CronProposalPayload>(*built.payload);
    // Without a target id this is a new job, so there is nothing to compare it with.
    if (!payload.targetJobId)
        co_return Proposed::proposal(std::move(payload));
    // An edit of a job the helpers screen has loaded: a managed default keeps its own zone unless the tag named one.
    const ScheduledJobsSource *source = m_services.scheduledJobs();
    // With no source registered the list is empty, the target is not found and the payload stays
    // as the builder made it. The list is a local because the iterator found below points into it.
    const QList<CronJob> known = source ? source->jobs() : QList<CronJob>();
    const auto target = std::find_if(known.cbegin(), known.cend(),
                                     [&](const CronJob &job) { return job.id == *payload.targetJobId; });
    if (target != known.cend()) {
        payload.isManagedDefault = target->runKind.has_value();
        // A job in Europe/Paris edited by a tag with no timezone, or a blank one, stays in
        // Europe/Paris instead of taking the builder's zone.
        if (fields.value(QStringLiteral("timezone")).trimmed().isEmpty())
            payload.timezone = target->timezone;
    }
    co_return Proposed::proposal(std::move(payload));
}

QCoro::Task<ProposalApplication> CronPlugin::apply(CronProposalPayload payload, PolicyContext context)
{
    // The appliers log the failure's cause; the payload holds what the card shows.
    co_await m_services.appliers.applyCron(payload, std::move(context));
    co_return ProposalApplication{payload.status, payload.errorMessage, ChatPayload(payload)};
}

} // namespace quillstead
