#pragma once

#include "core/Actions/Appliers/LocalNotificationCenter.h"
#include "core/Actions/Appliers/NotificationSchedule.h"
#include "core/Services/Async/Cancellation.h"

#include <QHash>
#include <QObject>
#include <QTimeZone>

namespace quillstead {

class Clock;
class DesktopNotifier;
class SleepWakeMonitor;

// The local notification centre on Linux: requests kept in one private file of the data folder and
// shown through the desktop notifier while the application runs.
//
// Each due occurrence shows exactly once. The change that consumes it (a one-off removed, a repeating
// request's delivery moment) is saved before anything is shown, so a restart never repeats it; when
// the save fails nothing is shown and the next check tries again. What fell due while the application
// was closed shows on start(), what fell due during sleep on wake, and a forward jump of the wall
// clock within a minute (the wait is never longer). Missed occurrences of one request show once;
// a clock set back repeats none. Main thread.
class DesktopNotificationCenter final : public QObject, public LocalNotificationCenter
{
    Q_OBJECT
public:
    struct Options
    {
        QString filePath;
        DesktopNotifier *notifier = nullptr; // not owned; outlives the centre
        SleepWakeMonitor *wake = nullptr;    // optional, not owned
        Clock *clock = nullptr;              // the shared clock when null
        QTimeZone zone = QTimeZone::systemTimeZone();
    };

    explicit DesktopNotificationCenter(Options options, QObject *parent = nullptr);
    ~DesktopNotificationCenter() override;

    // "<data folder>/Notifications/schedule.json".
    static QString defaultFilePath();

    // Reads the file, shows what fell due meanwhile, then keeps watch. Once.
    void start();

    // Authorised exactly when a notification server answers.
    QCoro::Task<bool> requestAuthorization() override;
    QCoro::Task<AuthorizationStatus> authorizationStatus() override;
    QCoro::Task<void> add(LocalNotificationRequest request) override;
    QCoro::Task<QList<LocalNotificationRequest>> pendingRequests() override;
    QCoro::Task<void> removePendingRequests(QStringList identifiers) override;

Q_SIGNALS:
    // An occurrence fell due and was consumed; emitted once per occurrence, whether or not a
    // notification server showed it.
    void delivered(const quillstead::LocalNotificationRequest &request);
    // The user clicked the notification of a delivered request.
    void opened(const quillstead::LocalNotificationRequest &request);

private:
    void checkDue();
    // Reads the file once, before the first change: a change never overwrites requests not yet read.
    void ensureLoaded();
    // The failure text; nothing when the file now holds `entries`.
    std::optional<QString> save(const QList<ScheduledNotification> &entries);
    void wakeWatch();
    QCoro::Task<void> watch();
    QCoro::Task<void> show(LocalNotificationRequest request);
    void onOpened(uint id);
    Clock &clock() const;

    Options m_options;
    QList<ScheduledNotification> m_entries;
    QHash<uint, LocalNotificationRequest> m_shown;
    bool m_started = false;
    bool m_loaded = false;
    bool m_damagedInPlace = false; // a damaged file that could not go aside is never written over
    CancellationSource m_lifetime;
    CancellationSource m_wait;
};

} // namespace quillstead
