/*
 * Pure decisions on status text and elapsed time; the caller does the polling and the clock
 * reading.
 */
#include "core/Services/Instance/InstanceWakePolicy.h"

namespace quillstead {

bool InstanceWakePolicy::needsProbeBeforeStream(const std::optional<QString> &lastKnownStatus)
{
    // An empty optional never equals a string, so an unrecorded status asks for a probe too.
    return lastKnownStatus != QStringLiteral("running");
}

InstanceWakePolicy::PollDecision InstanceWakePolicy::decide(const QString &statusRaw, qint64 elapsedMs)
{
    if (statusRaw == QLatin1String("running"))
        return PollDecision::proceed;
    // At 119999 ms "asleep" still waits; at 120000 ms it gives up.
    if (elapsedMs >= timeoutMs)
        return PollDecision::giveUp;
    if (statusRaw == QLatin1String("failed") || statusRaw == QLatin1String("deleted")
        || statusRaw == QLatin1String("stopped"))
        return PollDecision::giveUp;
    return PollDecision::wait;
}

} // namespace quillstead
