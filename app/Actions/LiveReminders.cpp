/*
 * Gives the reminders store its outside functions: the job client, the one-off action and the
 * notification permission request. The store calls these later, so the client must outlive it.
 */
#include "app/Actions/LiveReminders.h"

#include "app/Actions/ApplicationPlugins.h"
#include "app/Actions/ReminderPlugin.h"
#include "app/Services/Messaging/NotificationService.h"

namespace quillstead {

namespace {

// The plugin lives in this coroutine's frame until its work ends. Only status and error are copied
// back; the other fields stay as the caller passed them.
QCoro::Task<ReminderProposalPayload> throughReminderAction(ReminderProposalPayload payload)
{
    ReminderPlugin plugin{ApplicationPlugins::services()};
    PolicyContext context;
    const ProposalApplication application = co_await plugin.apply(payload, std::move(context));
    payload.status = application.status;
    payload.errorMessage = application.error;
    co_return payload;
}

QCoro::Task<void> ensureNotificationsAuthorized()
{
    co_await NotificationService::shared().ensureAuthorized();
}

RemindersStore::Environment liveEnvironment(CronJobsClient &cronJobs)
{
    RemindersStore::Environment environment;
    environment.cronJobs = &cronJobs;
    environment.oneOff = &throughReminderAction;
    environment.ensureAuthorized = &ensureNotificationsAuthorized;
    return environment;
}

} // namespace

LiveReminders::LiveReminders(CronJobsClient &cronJobs)
    : m_store(liveEnvironment(cronJobs))
{
}

QCoro::Task<void> LiveReminders::refresh()
{
    co_await m_store.refresh();
}

} // namespace quillstead
