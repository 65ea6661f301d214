#pragma once

#include <QString>
#include <optional>

namespace quillstead {

// Whether a chat turn must wake the cloud instance before opening its stream, and, while it waits,
// whether to proceed, keep waiting or give up. Statuses are the instance service's raw text.
namespace InstanceWakePolicy {

inline constexpr qint64 pollIntervalMs = 4000;
inline constexpr qint64 timeoutMs = 120000;

enum class PollDecision { proceed, wait, giveUp };

// False exactly when the cached status is "running".
bool needsProbeBeforeStream(const std::optional<QString> &lastKnownStatus);
// "running" proceeds even after the time limit; the limit, then "failed", "deleted" and "stopped"
// give up; anything else waits.
PollDecision decide(const QString &statusRaw, qint64 elapsedMs);

} // namespace InstanceWakePolicy

} // namespace quillstead
