/*
 * Maps raw status text to the next onboarding step, first for a single probe and then for each
 * poll. Both treat "running" as usable only once a host is known.
 */
#include "core/Services/Instance/ProvisioningPolicy.h"

namespace quillstead {

namespace {
// An empty host counts as none, so callers may dereference the optional once this is true.
bool hasHost(const std::optional<QString> &host)
{
    return host && !host->isEmpty();
}
} // namespace

bool ProvisioningPolicy::needsProbe(const std::optional<QString> &cachedHost)
{
    return !hasHost(cachedHost);
}

ProvisioningPolicy::ProbeOutcome ProvisioningPolicy::probeOutcome(const QString &statusRaw,
                                                                  const std::optional<QString> &connectionHost)
{
    if (statusRaw == QLatin1String("created") || statusRaw == QLatin1String("failed")
        || statusRaw == QLatin1String("deleted"))
        return ProbeOutcome::startProvisioning();
    if (statusRaw == QLatin1String("waitlisted"))
        return ProbeOutcome::waitlisted(false);
    if (statusRaw == QLatin1String("admitted"))
        return ProbeOutcome::waitlisted(true);
    if (statusRaw == QLatin1String("provisioning"))
        return ProbeOutcome::joinInFlight();
    // Running without a host is treated as still in progress: polling continues until pollStep
    // sees the host.
    if (statusRaw == QLatin1String("running"))
        return hasHost(connectionHost) ? ProbeOutcome::main() : ProbeOutcome::joinInFlight();
    // Sleeping, stopped and unrecognised statuses land here, whatever the host.
    return ProbeOutcome::main();
}

ProvisioningPolicy::PollStep ProvisioningPolicy::pollStep(const QString &statusRaw,
                                                          const std::optional<QString> &connectionHost)
{
    if (statusRaw == QLatin1String("running"))
        return hasHost(connectionHost) ? PollStep::ready(*connectionHost) : PollStep::wait();
    if (statusRaw == QLatin1String("failed"))
        return PollStep::failed();
    // Includes "deleted" and unknown texts; this function has no limit of its own.
    return PollStep::wait();
}

} // namespace quillstead
