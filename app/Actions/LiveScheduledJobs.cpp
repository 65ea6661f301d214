/*
 * Adapts the scheduled-job store to the narrower job view: reads are converted on request, while
 * refreshes and runs are forwarded.
 */
#include "app/Actions/LiveScheduledJobs.h"

namespace quillstead {

LiveScheduledJobs::LiveScheduledJobs(CronJobsClient &cronJobs)
    : m_store(cronJobs)
{
}

QList<ScheduledJobSummary> LiveScheduledJobs::jobs() const
{
    QList<ScheduledJobSummary> summaries;
    // The summary is filled by position, so this order must match its declaration. A missing run
    // kind becomes an empty string.
    for (const CronJob &job : m_store.jobs())
        summaries.append({job.id, job.runKind.value_or(QString()), job.lastRunAt, job.lastRunResult, job.nextFireAt,
                          job.cronExpr, job.lastRunError, job.timezone});
    return summaries;
}

QCoro::Task<void> LiveScheduledJobs::refresh()
{
    co_await m_store.refresh();
}

QCoro::Task<bool> LiveScheduledJobs::runNow(QString jobId)
{
    const bool accepted = co_await m_store.runNow(std::move(jobId));
    co_return accepted;
}

} // namespace quillstead
