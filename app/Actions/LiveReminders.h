#pragma once

// The application's reminders store, wired: one-off reminders go through the reminder action as the
// assistant's do, repeating ones to this computer's notification centre or the backend's scheduled
// jobs. Registered as the store and as the chat's reminders refresh for its lifetime. Main thread.

#include "app/Chat/ProposalNeighbours.h"
#include "app/Services/Reminders/RemindersStore.h"
#include "core/Services/Config/SharedInstance.h"

namespace quillstead {

class LiveReminders final : public RemindersRefresh
{
public:
    // `cronJobs`: the backend's scheduled-job client (not owned).
    explicit LiveReminders(CronJobsClient &cronJobs);

    RemindersStore &store() { return m_store; }
    QCoro::Task<void> refresh() override;

private:
    RemindersStore m_store;
    SharedInstance<RemindersStore>::ScopedOverride m_registeredStore{&m_store};
    SharedInstance<RemindersRefresh>::ScopedOverride m_registeredRefresh{this};
};

} // namespace quillstead
