#pragma once

// The one reminders list: pending reminder notifications of this computer (one-off and repeating
// groups), reminder jobs of the backend, items of this computer's reminders list and completed
// reminders only the stored state remembers, merged, folded and sorted; with the changes a row asks
// for and the creation of new reminders. Operations never throw: a failure the user should see
// becomes `lastError`. Another program's change to this computer's notifications (posted on the
// notification hub) refreshes the list. Main thread.

#include "core/Actions/Appliers/LocalNotificationCenter.h"
#include "core/Actions/Reminders/PersistedReminderState.h"
#include "core/Chat/Payloads/ReminderProposalPayload.h"
#include "core/Services/Async/CoalescingRun.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimeZone>

#include <functional>

namespace quillstead {

class Clock;
class CronJobsClient;
class Defaults;
class EventKitService;

class RemindersStore : public QObject
{
    Q_OBJECT
public:
    using Reminder = Reminders::Reminder;
    // Hands a one-off reminder to the reminder action and returns the payload it made of it.
    using OneOffExecutor = std::function<QCoro::Task<ReminderProposalPayload>(ReminderProposalPayload)>;

    struct Environment
    {
        LocalNotificationCenter *notifications = nullptr; // not owned; null: the registered centre
        CronJobsClient *cronJobs = nullptr;               // not owned; null: no backend jobs
        EventKitService *eventKit = nullptr;              // not owned; null: the shared service
        Defaults *defaults = nullptr;                     // not owned; null: the shared defaults
        Clock *clock = nullptr;                           // not owned; null: the shared clock
        std::optional<QTimeZone> zone;                    // the system's when absent
        OneOffExecutor oneOff;
        // Asks for notification permission the first time in a run.
        std::function<QCoro::Task<void>()> ensureAuthorized;
    };

    explicit RemindersStore(Environment environment, QObject *parent = nullptr);
    // The application's store, or nullptr before it is installed (SharedInstance<RemindersStore>).
    static RemindersStore *registered();

    const QList<Reminder> &reminders() const { return m_reminders; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &lastError() const { return m_lastError; }

    // Calls during a pass cost one more pass; each returns when the pass it joined has ended.
    QCoro::Task<void> refresh();

    int todayCount() const;
    int pressingCount() const;
    QList<Reminder> needsAttention() const;

    // An id not in the list changes nothing.
    QCoro::Task<void> markComplete(QString id);
    QCoro::Task<void> snooze(QString id, qint64 seconds);
    QCoro::Task<void> editTime(QString id, QDateTime newFireDate);
    QCoro::Task<void> editChannel(QString id, QString newChannel);
    QCoro::Task<void> deleteReminder(QString id);

    // True when scheduled; false with `lastError` set.
    QCoro::Task<bool> createOneOff(QString title, QDateTime fireDate, QString channel);
    QCoro::Task<bool> createRecurring(QString title, QString cronExpr, QString channel);

    static inline const QString &notificationsDisabled = LocalNotificationCenter::disabledText;

Q_SIGNALS:
    // The list, the loading flag or the last error changed.
    void changed();

private:
    QCoro::Task<void> performRefresh();
    QCoro::Task<bool> createRecurringLocal(QString title, QString cronExpr, QString channel);
    QCoro::Task<bool> removeNotificationGroup(QString prefix);
    // Adds the replacement over the pending request of the same identifier; false when it failed.
    QCoro::Task<bool> rescheduleLocal(QString reminderId, QDateTime fireDate, QString body, QString channel);
    // Keeps a snoozed, retimed or moved one-off and replaces its notification; puts it back when refused.
    QCoro::Task<void> change(Reminder previous, Reminder changed);
    bool writeDueToReminderList(const Reminder &reminder, const QDateTime &due);

    std::optional<Reminder> find(const QString &id) const;
    std::optional<PersistedReminderState::Snapshot> storedSnapshot(const QString &id) const;
    // Writes the entry back into the list (when still there) and stores its snapshot.
    void keep(const Reminder &reminder);
    // Puts back what a change replaced: the entry and the snapshot as they were.
    void revert(const Reminder &previous, const std::optional<PersistedReminderState::Snapshot> &stored);
    void setError(const QString &text);

    LocalNotificationCenter *notifications() const;
    EventKitService &eventKit() const;
    QDateTime now() const;
    QTimeZone zone() const;

    Environment m_environment;
    PersistedReminderState m_state;
    QList<Reminder> m_reminders;
    bool m_loading = false;
    std::optional<QString> m_lastError;
    CoalescingRun m_refreshes;
};

} // namespace quillstead
