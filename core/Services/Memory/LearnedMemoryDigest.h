#pragma once

#include "core/Services/Memory/MemoryValues.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>

#include <functional>
#include <optional>

namespace quillstead {

class Clock;

// The counters of the weekly memory digest, fetched at most every six hours unless forced. Every
// failure is swallowed. Nothing is kept on disk. Main thread.
class LearnedMemoryDigest : public QObject
{
    Q_OBJECT
public:
    // Throws on failure; the application's asks the memory client with the context "digest".
    using Fetch = std::function<QCoro::Task<LearnedMemorySummary>()>;

    LearnedMemoryDigest(Fetch fetch, const Clock &clock, QObject *parent = nullptr);

    static LearnedMemoryDigest &shared();
    static LearnedMemoryDigest *makeDefault();

    const std::optional<LearnedMemorySummary> &summary() const { return m_summary; }
    const std::optional<QDateTime> &lastFetchAt() const { return m_lastFetchAt; }

    // A refresh while one runs returns at once, forced or not.
    QCoro::Task<void> refresh(bool force);
    // A copy with newSinceSeen 0 when it is not 0 already; sends nothing.
    void markSeen();
    // Sign-out: the summary goes (the last fetch time stays); an answer begun before is dropped.
    void clearSummary();

Q_SIGNALS:
    void summaryChanged();

private:
    Fetch m_fetch;
    const Clock &m_clock;
    std::optional<LearnedMemorySummary> m_summary;
    std::optional<QDateTime> m_lastFetchAt;
    bool m_inFlight = false;
    quint64 m_generation = 0;
};

} // namespace quillstead
