#pragma once

#include <QString>
#include <optional>

namespace quillstead {

// Whether a nudge on user presence should probe (and so wake) the cloud instance.
namespace WakeNudgePolicy {

inline constexpr qint64 minProbeIntervalMs = 60000;
inline constexpr qint64 freshnessMs = 300000;

// Times are milliseconds since 1970. A probe less than a minute ago (or in the future) blocks;
// otherwise anything but a "running" status confirmed within five minutes probes.
bool shouldProbe(const std::optional<QString> &lastKnownStatus, std::optional<qint64> confirmedAtMs,
                 std::optional<qint64> lastProbeAtMs, qint64 nowMs);

} // namespace WakeNudgePolicy

} // namespace quillstead
