/*
 * Keeps time as two counters that `advance` moves together, with a list of sleepers holding
 * absolute deadlines. `sleep` adds a sleeper and suspends; `advance` or the token completes it.
 */
#include "tests/support/ManualClock.h"

#include <algorithm>

namespace quillstead::test {

ManualClock::ManualClock(QDateTime start)
    : m_now(std::move(start))
{
}

QCoro::Task<bool> ManualClock::sleep(std::chrono::milliseconds duration, CancellationToken token)
{
    // Recorded before the cancellation check, so sleeps refused at once are listed too.
    m_requested.push_back(duration);
    if (token.isCancelled())
        co_return false;
    Completion<bool> done;
    m_sleepers.push_back({m_monotonicMs + duration.count(), done, duration});
    auto registration = token.onCancelled([done] { done.complete(false); });
    co_return co_await done.wait();
}

void ManualClock::advance(std::chrono::milliseconds by)
{
    m_monotonicMs += by.count();
    m_now = m_now.addMSecs(by.count());
    std::stable_sort(m_sleepers.begin(), m_sleepers.end(),
                     [](const Sleeper &a, const Sleeper &b) { return a.deadline < b.deadline; });
    auto due = std::partition_point(m_sleepers.begin(), m_sleepers.end(),
                                    [this](const Sleeper &s) { return s.deadline <= m_monotonicMs; });
    // Sleepers resume on a later event-loop turn, so none can add to `m_sleepers` during this
    // loop.
    for (auto it = m_sleepers.begin(); it != due; ++it)
        it->done.complete(true);
    m_sleepers.erase(m_sleepers.begin(), due);
}

std::optional<std::chrono::milliseconds> ManualClock::nextWake(std::chrono::milliseconds shorterThan) const
{
    std::optional<qint64> earliest;
    for (const Sleeper &s : m_sleepers) {
        // A cancelled sleeper stays listed until its deadline passes, hence the check. With sleeps
        // of 200 and 30000 ms and a limit of 1000, the answer is 200, or 150 after advancing by
        // 50.
        if (!s.done.isCompleted() && s.duration < shorterThan && (!earliest || s.deadline < *earliest))
            earliest = s.deadline;
    }
    if (!earliest)
        return std::nullopt;
    return std::chrono::milliseconds(std::max<qint64>(0, *earliest - m_monotonicMs));
}

int ManualClock::pendingSleeps() const
{
    return static_cast<int>(
        std::count_if(m_sleepers.begin(), m_sleepers.end(), [](const Sleeper &s) { return !s.done.isCompleted(); }));
}

} // namespace quillstead::test
