/*
 * Builds a cron proposal from its parts and carries it to and from JSON. The keys are spelled once
 * for reading and once for writing, so the two lists must change together, and a key that is
 * required when read must be written unconditionally.
 */
#include "core/Chat/Payloads/CronProposalPayload.h"

namespace quillstead {

// Inside each initialiser the parameter hides the member of the same name, so the move takes from
// the parameter. The first four arguments are all text: exchanging two of them still compiles.
CronProposalPayload::CronProposalPayload(QString name, QString schedule, QString prompt, QString timezone,
                                         ProposalStatus status, std::optional<QString> errorMessage,
                                         std::optional<QString> jobId, std::optional<QString> targetJobId,
                                         bool isManagedDefault, std::optional<QString> supersededBy)
    : name(std::move(name))
    , schedule(std::move(schedule))
    , prompt(std::move(prompt))
    , timezone(std::move(timezone))
    , status(status)
    , errorMessage(std::move(errorMessage))
    , jobId(std::move(jobId))
    , targetJobId(std::move(targetJobId))
    , isManagedDefault(isManagedDefault)
    , supersededBy(std::move(supersededBy))
{
}

CronProposalPayload CronProposalPayload::decode(const JsonReader &in)
{
    CronProposalPayload v;
    v.name = in.required<QString>(u"name");
    v.schedule = in.required<QString>(u"schedule");
    v.prompt = in.required<QString>(u"prompt");
    v.timezone = in.required<QString>(u"timezone");
    // Read independently of supersededBy. isSuperseded() needs both, so a rejected proposal
    // without that key counts as turned down by the user.
    v.status = in.required<ProposalStatus>(u"status");
    v.errorMessage = in.optional<QString>(u"errorMessage");
    v.jobId = in.optional<QString>(u"jobId");
    v.targetJobId = in.optional<QString>(u"targetJobId");
    v.isManagedDefault = in.required<bool>(u"isManagedDefault");
    v.supersededBy = in.optional<QString>(u"supersededBy");
    return v;
}

void CronProposalPayload::encode(JsonWriter &out) const
{
    out.put(u"name", name);
    out.put(u"schedule", schedule);
    out.put(u"prompt", prompt);
    out.put(u"timezone", timezone);
    out.put(u"status", status);
    out.putIfPresent(u"errorMessage", errorMessage);
    out.putIfPresent(u"jobId", jobId);
    out.putIfPresent(u"targetJobId", targetJobId);
    // Written even when false, because decode fails without this key.
    out.put(u"isManagedDefault", isManagedDefault);
    out.putIfPresent(u"supersededBy", supersededBy);
}

} // namespace quillstead
