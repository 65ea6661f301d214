/*
 * Keeps the latest memory summary and emits summaryChanged when it changes. refresh asks
 * MemoryDigestPolicy whether a fetch is due and awaits the injected fetch, while markSeen and
 * clearSummary change the held value at once. A generation counter keeps an answer requested
 * before a clear from being stored after it.
 */
#include "core/Services/Memory/LearnedMemoryDigest.h"

#include "core/Services/Async/Clock.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Memory/LearnedMemoryClient.h"

#include <QPointer>

namespace quillstead {

namespace {

QCoro::Task<LearnedMemorySummary> digestSummary()
{
    LearnedMemorySummary summary = co_await LearnedMemoryClient::summary(QStringLiteral("digest"));
    co_return summary;
}

} // namespace

LearnedMemoryDigest::LearnedMemoryDigest(Fetch fetch, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_fetch(std::move(fetch))
    , m_clock(clock)
{
}

LearnedMemoryDigest *LearnedMemoryDigest::makeDefault()
{
    return new LearnedMemoryDigest(&digestSummary, Clock::shared());
}

LearnedMemoryDigest &LearnedMemoryDigest::shared()
{
    return SharedInstance<LearnedMemoryDigest>::get();
}

QCoro::Task<void> LearnedMemoryDigest::refresh(bool force)
{
    if (m_inFlight)
        co_return;
    if (!MemoryDigestPolicy::shouldFetch(m_lastFetchAt, m_clock.now(), force))
        co_return;
    m_inFlight = true;
    // The object can be destroyed while the fetch is awaited, so no member may be touched
    // afterwards until this pointer is checked.
    const QPointer<LearnedMemoryDigest> self(this);
    const quint64 generation = m_generation;
    std::optional<LearnedMemorySummary> fetched;
    try {
        LearnedMemorySummary answer = co_await m_fetch();
        fetched = answer;
    } catch (...) {
        // Swallowed: the digest keeps what it had and a later refresh tries again.
    }
    if (!self)
        co_return;
    // Reset before the next early return; otherwise a failed or outdated fetch would block later
    // refreshes, forced ones included.
    m_inFlight = false;
    if (!fetched || generation != m_generation)
        co_return;
    m_lastFetchAt = m_clock.now();
    if (m_summary != fetched) {
        m_summary = fetched;
        Q_EMIT summaryChanged();
    }
}

void LearnedMemoryDigest::markSeen()
{
    if (!m_summary || m_summary->newSinceSeen == 0)
        return;
    m_summary->newSinceSeen = 0;
    Q_EMIT summaryChanged();
}

void LearnedMemoryDigest::clearSummary()
{
    // Counted up even with no summary held, since a first fetch may still be under way.
    ++m_generation;
    if (!m_summary)
        return;
    m_summary.reset();
    Q_EMIT summaryChanged();
}

} // namespace quillstead
