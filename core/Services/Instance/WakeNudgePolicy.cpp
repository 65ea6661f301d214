/*
 * Throttles first, so even an instance not known to be running is not probed again within the
 * minimum interval.
 */
#include "core/Services/Instance/WakeNudgePolicy.h"

namespace quillstead {

bool WakeNudgePolicy::shouldProbe(const std::optional<QString> &lastKnownStatus, std::optional<qint64> confirmedAtMs,
                                  std::optional<qint64> lastProbeAtMs, qint64 nowMs)
{
    if (lastProbeAtMs && nowMs - *lastProbeAtMs < minProbeIntervalMs)
        return false;
    if (lastKnownStatus != QStringLiteral("running"))
        return true;
    if (!confirmedAtMs)
        return true;
    // Confirmed 299999 ms ago is still fresh; 300000 ms ago probes.
    return nowMs - *confirmedAtMs >= freshnessMs;
}

} // namespace quillstead
