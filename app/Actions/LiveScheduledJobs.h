#pragma once

// The application's scheduled-job store, made once at start and registered for its lifetime as the
// store, as the skills store's and the cron action's view of the jobs, and as the catch-up's. Main
// thread.

#include "app/Chat/ChatCatchupRegistrations.h"
#include "app/Services/Scheduled/ScheduledStore.h"
#include "core/Services/Config/SharedInstance.h"

namespace quillstead {

class LiveScheduledJobs final : public ScheduledJobs
{
public:
    // `cronJobs`: the backend's scheduled-job client (not owned).
    explicit LiveScheduledJobs(CronJobsClient &cronJobs);

    ScheduledStore &store() { return m_store; }

    QList<ScheduledJobSummary> jobs() const override;
    QCoro::Task<void> refresh() override;
    QCoro::Task<bool> runNow(QString jobId) override;

private:
    ScheduledStore m_store;
    SharedInstance<ScheduledStore>::ScopedOverride m_registeredStore{&m_store};
    SharedInstance<ScheduledJobsControl>::ScopedOverride m_registeredControl{&m_store};
    SharedInstance<ScheduledJobsSource>::ScopedOverride m_registeredSource{&m_store};
    SharedInstance<ScheduledJobs>::ScopedOverride m_registeredJobs{this};
};

} // namespace quillstead
