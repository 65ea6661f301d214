#pragma once

#include "core/Services/Async/Clock.h"
#include "core/Services/Async/Completion.h"
#include "core/Services/Config/SharedInstance.h"

#include <optional>
#include <vector>

namespace quillstead::test {

// A clock that moves only when told. Sleeps resolve when advance() passes their deadline
// (in deadline order); the awaiting coroutines then resume on the next event-loop turn.
class ManualClock final : public Clock
{
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 1, 15), QTime(9, 0), Qt::UTC));

    QDateTime now() const override { return m_now; }
    qint64 monotonicMs() const override { return m_monotonicMs; }
    QCoro::Task<bool> sleep(std::chrono::milliseconds duration, CancellationToken token = {}) override;

    void advance(std::chrono::milliseconds by);
    void setNow(const QDateTime &now) { m_now = now; }
    // Sleeps started and not yet resolved.
    int pendingSleeps() const;
    // The durations every sleep asked for, in order (retry tables are tested with this).
    const std::vector<std::chrono::milliseconds> &requestedSleeps() const { return m_requested; }
    // How far away the earliest unresolved sleep shorter than `shorterThan` ends; nothing when none
    // waits. Lets a test run short waits (retry delays) without reaching long ones (poll loops).
    std::optional<std::chrono::milliseconds> nextWake(std::chrono::milliseconds shorterThan) const;

private:
    struct Sleeper
    {
        qint64 deadline;
        Completion<bool> done;
        std::chrono::milliseconds duration;
    };
    QDateTime m_now;
    qint64 m_monotonicMs = 1'000'000;
    std::vector<Sleeper> m_sleepers;
    std::vector<std::chrono::milliseconds> m_requested;
};

// Installs a ManualClock as the shared clock for the scope.
class ScopedManualClock
{
public:
    ManualClock clock;
    SharedInstance<Clock>::ScopedOverride installed{&clock};
};

} // namespace quillstead::test
