/*
 * Stands in for the four services the settings panels call, so that a test decides when a call
 * ends and how. A gated call first notes itself in calls, then awaits its service's own gate, and
 * only after that takes the front entry of its script. A scripted failure is thrown at that point;
 * with the script empty, a listing answers from the service's own list and a change succeeds.
 * Successful changes edit that list, so a later unscripted listing shows them.
 */
#pragma once

// Fakes of the account panels' services (vault, scheduled helpers, catch-up filters, voice profile):
// scripted answers, every call recorded, and a gate that holds calls in flight until the test opens
// it. Header-only.

#include "app/Settings/Panels/CatchupFiltersModel.h"
#include "app/Settings/Panels/ScheduledHelpersModel.h"
#include "app/Settings/Panels/VaultPanelModel.h"
#include "app/Settings/Panels/VoiceProfileModel.h"

#include <QCoro/QCoroSignal>
#include <QObject>
#include <QStringList>

#include <deque>
#include <variant>

namespace quillstead::test {

// Calls pass at once unless held; opening lets every held call go on.
class CallGate final : public QObject
{
    Q_OBJECT
public:
    bool holding = false;
    int waiting = 0;

    // The check is made once, on entry: a parked call goes on at the next opened signal, even if
    // holding has been set again by then.
    QCoro::Task<void> pass()
    {
        if (!holding)
            co_return;
        // Counted before suspending, so a test can wait until a call is parked here before it
        // opens the gate.
        ++waiting;
        co_await qCoro(this, &CallGate::opened);
        --waiting;
    }
    void open()
    {
        // Cleared before the signal, so that further calls made by the resumed ones pass at once
        // instead of parking.
        holding = false;
        Q_EMIT opened();
    }

Q_SIGNALS:
    void opened();
};

// One scripted outcome: a value, or the failure to throw.
template <typename T>
using Scripted = std::variant<T, std::exception_ptr>;

template <typename E>
std::exception_ptr failure(E error)
{
    // The exception is stored as its static type E, so pass the very type the code under test
    // catches: a derived error handed in through a base reference would be sliced.
    return std::make_exception_ptr(std::move(error));
}

// The next scripted outcome, else the fallback.
template <typename T>
T next(std::deque<Scripted<T>> &script, const T &fallback)
{
    if (script.empty())
        return fallback;
    // Taken off the script before it is looked at, so a failure is thrown once and the next call
    // gets the next entry. With a failure and then a list scripted, three listings throw, return
    // that list, and return the fallback.
    Scripted<T> outcome = std::move(script.front());
    script.pop_front();
    if (auto *error = std::get_if<std::exception_ptr>(&outcome))
        std::rethrow_exception(*error);
    return std::get<T>(std::move(outcome));
}

// For calls without a result. A null entry means success and still uses up a turn: with null and
// then an error scripted, the first call succeeds and the second throws.
inline void nextVoid(std::deque<std::exception_ptr> &script)
{
    if (script.empty())
        return;
    std::exception_ptr error = script.front();
    script.pop_front();
    if (error)
        std::rethrow_exception(error);
}

class FakeVaultService final : public VaultPanelService
{
public:
    QCoro::Task<QList<VaultSite>> list() override
    {
        calls.append(QStringLiteral("list"));
        co_await gate.pass();
        co_return next(lists, sites);
    }
    QCoro::Task<QList<VaultAuditEntry>> audit() override
    {
        calls.append(QStringLiteral("audit"));
        co_await gate.pass();
        co_return next(audits, entries);
    }
    QCoro::Task<void> save(QString site, QString username, QString password, std::optional<QString> totpSecret) override
    {
        calls.append(QStringLiteral("save ") + site);
        // Kept before the gate and the script, so saved also holds attempts that are still waiting
        // or that failed.
        saved.append({site, username, password, totpSecret});
        co_await gate.pass();
        // Throws before the list is touched, so a failed save leaves sites as it was.
        nextVoid(saves);
        sites.append(VaultSite{site, username, std::nullopt});
    }
    QCoro::Task<void> remove(QString site) override
    {
        calls.append(QStringLiteral("remove ") + site);
        co_await gate.pass();
        nextVoid(removals);
        sites.removeIf([&site](const VaultSite &kept) { return kept.site == site; });
    }

    struct Saved
    {
        QString site, username, password;
        std::optional<QString> totpSecret;
    };

    CallGate gate;
    QList<VaultSite> sites;
    QList<VaultAuditEntry> entries;
    // An entry is taken only once a call is past the gate, so a test can still script the outcome
    // of a call it is holding.
    std::deque<Scripted<QList<VaultSite>>> lists;
    std::deque<Scripted<QList<VaultAuditEntry>>> audits;
    std::deque<std::exception_ptr> saves;
    std::deque<std::exception_ptr> removals;
    QList<Saved> saved;
    QStringList calls;
};

class FakeScheduledHelpersService final : public ScheduledHelpersService
{
public:
    QCoro::Task<QList<CronJob>> list() override
    {
        calls.append(QStringLiteral("list"));
        co_await gate.pass();
        co_return next(lists, jobs);
    }
    QCoro::Task<void> setEnabled(QString jobId, bool enabled) override
    {
        calls.append(QStringLiteral("enabled %1 %2").arg(jobId, enabled ? "on" : "off"));
        co_await gate.pass();
        nextVoid(changes);
        // An id that matches no job changes nothing, and the call still succeeds.
        for (CronJob &job : jobs)
            if (job.id == jobId)
                job.enabled = enabled;
    }
    QCoro::Task<void> remove(QString jobId) override
    {
        calls.append(QStringLiteral("delete ") + jobId);
        co_await gate.pass();
        nextVoid(changes);
        jobs.removeIf([&jobId](const CronJob &job) { return job.id == jobId; });
    }

    CallGate gate;
    QList<CronJob> jobs;
    std::deque<Scripted<QList<CronJob>>> lists;
    // Shared by setEnabled and remove: an entry goes to whichever of them gets past the gate
    // first.
    std::deque<std::exception_ptr> changes;
    QStringList calls;
};

class FakeCatchupFiltersService final : public CatchupFiltersService
{
public:
    QCoro::Task<QList<CatchupSuppression>> list() override
    {
        calls.append(QStringLiteral("list"));
        co_await gate.pass();
        co_return next(lists, rules);
    }
    QCoro::Task<void> remove(QString id) override
    {
        calls.append(QStringLiteral("remove ") + id);
        co_await gate.pass();
        nextVoid(removals);
        rules.removeIf([&id](const CatchupSuppression &rule) { return rule.id == id; });
    }
    // Only counted: it neither waits at the gate nor adds to calls.
    void recordRemoval() override { ++removalsRecorded; }

    CallGate gate;
    QList<CatchupSuppression> rules;
    std::deque<Scripted<QList<CatchupSuppression>>> lists;
    std::deque<std::exception_ptr> removals;
    int removalsRecorded = 0;
    QStringList calls;
};

class FakeVoiceProfileService final : public VoiceProfileService
{
public:
    QCoro::Task<VoiceBuildSummary> build() override
    {
        calls.append(QStringLiteral("build"));
        co_await gate.pass();
        co_return next(builds, VoiceBuildSummary{true, {}});
    }
    QCoro::Task<void> setOverride(QString channel, QString category, QString key, bool value) override
    {
        calls.append(QStringLiteral("%1 %2/%3 %4").arg(key, channel, category, value ? "on" : "off"));
        co_await gate.pass();
        // Stored ahead of the script, so a write scripted to fail still leaves its value here. Key
        // k, channel c and category g switched on give "k c/g" in stored and "k c/g on" in calls.
        stored.insert(key + QLatin1Char(' ') + channel + QLatin1Char('/') + category, value);
        nextVoid(writes);
    }

    CallGate gate;
    std::deque<Scripted<VoiceBuildSummary>> builds;
    std::deque<std::exception_ptr> writes;
    // "<key> <channel>/<category>" to the value written last.
    QHash<QString, bool> stored;
    QStringList calls;
};

} // namespace quillstead::test
