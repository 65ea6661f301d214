#pragma once

#include "core/Actions/Policy/OrgPolicy.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Async/Completion.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

namespace quillstead {

// The organisation policy in force for the signed-in user. Lives on the main thread: everything
// here is read and written there. A fetch that fails keeps the last value; callers learn of it only
// through isFresh() staying false.
class EffectivePolicyStore : public QObject
{
    Q_OBJECT

public:
    using Fetcher = std::function<QCoro::Task<EffectivePolicy>()>;
    // Whether a fetch for this account has ended (with or without a policy) since start or reset().
    enum class FetchState { awaitingFirst, settled };

    // How long a fetched policy counts as fresh.
    static constexpr std::chrono::milliseconds ttl{60000};

    // Without a fetcher the store asks OrgPolicyClient; without a clock it reads Clock::shared()
    // at each use.
    explicit EffectivePolicyStore(Fetcher fetcher = {}, Clock *clock = nullptr, QObject *parent = nullptr);

    // The store of the application (SharedInstance<EffectivePolicyStore>; tests override it).
    static EffectivePolicyStore &shared();
    static EffectivePolicyStore *makeDefault();

    const EffectivePolicy &policy() const { return m_policy; }
    // The last successful fetch showed an organisation member (an org id, or managed).
    bool lastKnownOrgMember() const { return m_lastKnownOrgMember; }
    // Fetched less than ttl ago (strictly).
    bool isFresh() const;
    FetchState fetchState() const { return m_fetchState; }

    // Fetches now, or waits for the fetch already running. Never fails.
    QCoro::Task<void> refresh();
    QCoro::Task<void> refreshIfStale();
    // Stale at once, the policy unchanged until a refetch started in the background ends.
    void invalidateAndRefetch();
    // Back to the state before the first fetch. A fetch still running is disowned: when it ends
    // its result is dropped, so one account's policy never governs the next.
    void reset();
    void setFetcher(Fetcher fetcher);

Q_SIGNALS:
    // The policy changed (not sent when a fetch brought the same value).
    void policyChanged();
    // A fetch ended, whatever it brought (sent after policyChanged when both happen).
    void fetchEnded();
    // fetchState() changed: the first fetch ended, or reset() went back to waiting for one.
    void fetchStateChanged();

private:
    QCoro::Task<void> fetchOnce(Completion<bool> done, quint64 generation);
    qint64 nowMs() const;

    Fetcher m_fetcher;
    Clock *m_clock = nullptr;
    EffectivePolicy m_policy;
    bool m_lastKnownOrgMember = false;
    FetchState m_fetchState = FetchState::awaitingFirst;
    std::optional<qint64> m_fetchedAtMs;
    std::optional<Completion<bool>> m_inFlight;
    // Advanced by reset(): a fetch started under an older generation stores nothing.
    quint64 m_generation = 0;
};

} // namespace quillstead
