/*
 * Holds one policy value and the time it was fetched, and lets overlapping callers share a single
 * fetch. refresh() either waits on m_inFlight or publishes a new Completion there and runs
 * fetchOnce(), which stores the result, emits the signals and completes the waiters last.
 * m_generation ties a running fetch to the account it began for.
 */
#include "core/Actions/Policy/EffectivePolicyStore.h"

#include "core/Actions/Policy/OrgPolicyClient.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QPointer>

namespace quillstead {

namespace {

QCoro::Task<EffectivePolicy> fetchFromBackend()
{
    // A local of the coroutine, so the client stays alive in its frame while effective() is
    // suspended.
    OrgPolicyClient client;
    EffectivePolicy policy = co_await client.effective();
    co_return policy;
}

} // namespace

EffectivePolicyStore::EffectivePolicyStore(Fetcher fetcher, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_fetcher(fetcher ? std::move(fetcher) : Fetcher(&fetchFromBackend))
    , m_clock(clock)
{
}

EffectivePolicyStore &EffectivePolicyStore::shared()
{
    return SharedInstance<EffectivePolicyStore>::get();
}

EffectivePolicyStore *EffectivePolicyStore::makeDefault()
{
    return new EffectivePolicyStore;
}

qint64 EffectivePolicyStore::nowMs() const
{
    return (m_clock ? *m_clock : Clock::shared()).monotonicMs();
}

bool EffectivePolicyStore::isFresh() const
{
    // With a ttl of 60000 ms, an age of 59999 is fresh and 60000 is stale; without a successful
    // fetch there is no age and the answer is false.
    return m_fetchedAtMs && nowMs() - *m_fetchedAtMs < ttl.count();
}

QCoro::Task<void> EffectivePolicyStore::refresh()
{
    if (m_inFlight) {
        // Copied out because fetchOnce() empties m_inFlight before it completes the waiters.
        const Completion<bool> running = *m_inFlight;
        co_await running.wait();
        co_return;
    }
    const Completion<bool> done;
    // Published before the fetch can suspend, so that a second refresh() finds it and starts no
    // fetch of its own.
    m_inFlight = done;
    co_await fetchOnce(done, m_generation);
}

QCoro::Task<void> EffectivePolicyStore::fetchOnce(Completion<bool> done, quint64 generation)
{
    QPointer<EffectivePolicyStore> self(this);
    // A copy in this frame, so setFetcher() cannot replace the callable while its task runs.
    const Fetcher fetcher = m_fetcher;
    std::optional<EffectivePolicy> fetched;
    try {
        EffectivePolicy policy = co_await fetcher();
        fetched = std::move(policy);
    } catch (...) {
        // The error itself is not logged: it may carry the answer of the backend.
    }
    // After reset() m_inFlight may belong to a newer fetch, so an older one must not clear it.
    if (self && self->m_generation == generation) {
        self->m_inFlight.reset();
        if (fetched) {
            self->m_fetchedAtMs = self->nowMs();
            self->m_lastKnownOrgMember = fetched->orgId.has_value() || fetched->managed;
            if (self->m_policy != *fetched) {
                self->m_policy = std::move(*fetched);
                Q_EMIT self->policyChanged();
            }
        } else {
            qCWarning(Log::orgPolicy, "effective policy fetch failed — keeping last value");
        }
        const bool first = self->m_fetchState == FetchState::awaitingFirst;
        self->m_fetchState = FetchState::settled;
        Q_EMIT self->fetchEnded();
        if (first && self)
            Q_EMIT self->fetchStateChanged();
    }
    // Outside the condition: waiters are released even when the result was dropped or the store is
    // gone.
    done.complete(true);
}

QCoro::Task<void> EffectivePolicyStore::refreshIfStale()
{
    if (isFresh())
        co_return;
    co_await refresh();
}

void EffectivePolicyStore::invalidateAndRefetch()
{
    m_fetchedAtMs.reset();
    detach(refresh(), "EffectivePolicyStore.invalidateAndRefetch");
}

void EffectivePolicyStore::reset()
{
    ++m_generation;
    m_inFlight.reset();
    m_fetchedAtMs.reset();
    m_lastKnownOrgMember = false;
    const bool wasSettled = m_fetchState == FetchState::settled;
    m_fetchState = FetchState::awaitingFirst;
    if (m_policy != EffectivePolicy::unmanaged()) {
        m_policy = EffectivePolicy::unmanaged();
        Q_EMIT policyChanged();
    }
    if (wasSettled)
        Q_EMIT fetchStateChanged();
}

void EffectivePolicyStore::setFetcher(Fetcher fetcher)
{
    m_fetcher = fetcher ? std::move(fetcher) : Fetcher(&fetchFromBackend);
}

} // namespace quillstead
