#pragma once

// The scheduled-job store as the skills store sees it: jobs set by hand, every call recorded, and a
// refresh that can bring jobs in. Header-only.

#include "app/Services/Skills/SavedSkillsStore.h"
#include "core/Actions/Skills/SkillsBackendClient.h"
#include "core/Services/Async/Clock.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace quillstead::test {

class FakeScheduledJobs final : public ScheduledJobsControl
{
public:
    QList<CronJob> jobs() const override { return current; }
    QCoro::Task<void> refresh() override
    {
        calls.append(QStringLiteral("refresh"));
        if (!afterRefresh.isEmpty())
            current = afterRefresh.takeFirst();
        co_return;
    }
    QCoro::Task<void> setEnabled(QString jobId, bool enabled) override
    {
        calls.append(QStringLiteral("setEnabled %1 %2").arg(jobId, enabled ? "on" : "off"));
        co_return;
    }

    QList<CronJob> current;
    QList<QList<CronJob>> afterRefresh;
    QStringList calls;

    // A skills store's dependencies over `client`, with its job deletions and seeding recorded in
    // `calls` beside this store's own.
    SavedSkillsStore::Dependencies storeDependencies(SkillsBackendClient &client, const Clock &clock)
    {
        QStringList *into = &calls;
        return SavedSkillsStore::Dependencies{
            .client = &client,
            .deleteJob = [this](QString jobId) { return deleted(QStringLiteral("deleteJob ") + jobId); },
            .seedDefaults = [into]() { return record(into, QStringLiteral("seed")); },
            .scheduled = this,
            .clock = &clock,
        };
    }

private:
    QCoro::Task<std::optional<QString>> deleted(QString call)
    {
        calls.append(call);
        co_return std::nullopt;
    }
    static QCoro::Task<void> record(QStringList *calls, QString call)
    {
        calls->append(call);
        co_return;
    }
};

} // namespace quillstead::test
