#pragma once

#include "core/Actions/Appliers/LocalNotificationCenter.h"
#include "core/Actions/Appliers/NotificationSchedule.h"
#include "core/Services/Async/Cancellation.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QTimeZone>

#include <chrono>
#include <functional>
#include <optional>

namespace quillstead {

class Clock;
class DesktopNotifier;
class FolderWatch;
class SleepWakeMonitor;

// The local notification centre on Linux: requests kept in one private file of the data folder and
// shown through the desktop notifier while the application runs.
//
// Each due occurrence shows exactly once. The change that consumes it (a one-off removed, a repeating
// request's delivery moment) is saved before anything is shown, so a restart never repeats it; when
// the save fails nothing is shown and the next check tries again. What fell due while the application
// was closed shows on start(), what fell due during sleep on wake, and a forward jump of the wall
// clock within a minute (the wait is never longer). Missed occurrences of one request show once;
// a clock set back repeats none.
//
// Other programs may write the file too (a second device's sync). Every change reads it again just
// before it is written and is made to what it holds then: requests another program added stay,
// those it removed stay removed unless the change is about them, and the change wins for its own
// request. While started, the file and its folder are watched; a change there is read, the delivery
// times follow it, and LocalNotificationCenter::pendingChangedNotification goes to the notification
// hub for whatever lists the requests. Reads are bounded: a file over maxFileBytes is taken for
// damaged. Main thread.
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
    // A few hundred bytes a request: a file past this is no schedule this centre wrote.
    static constexpr qint64 maxFileBytes = 2 * 1024 * 1024;
    // How long changes on disk must be quiet before the file is read again.
    static constexpr std::chrono::milliseconds quietAfterChange{250};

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
    using Change = std::function<QList<ScheduledNotification>(QList<ScheduledNotification>)>;

    void checkDue();
    // Reads the file again into m_entries; a damaged one goes aside first and what reads of it is
    // kept. False when what is there may not be written over: it cannot be read, or it is damaged and
    // could not go aside.
    bool reread();
    // Makes the change to the requests as the file holds them now and writes the result; the
    // failure text, or nothing when the file now holds it.
    std::optional<QString> commit(const Change &change);
    // The failure text; nothing when the file now holds `entries`.
    std::optional<QString> save(const QList<ScheduledNotification> &entries);
    void changedOnDisk();
    void wakeWatch();
    QCoro::Task<void> watch();
    QCoro::Task<void> show(LocalNotificationRequest request);
    void onOpened(uint id);
    Clock &clock() const;

    Options m_options;
    QList<ScheduledNotification> m_entries;
    // The file's bytes as last read or written (none: no file); the same bytes again are no change.
    std::optional<QByteArray> m_bytes;
    // Read of a damaged file whose rewrite failed: they are kept until a write carries them.
    QList<ScheduledNotification> m_salvaged;
    QHash<uint, LocalNotificationRequest> m_shown;
    FolderWatch *m_watch = nullptr; // parent: this
    bool m_started = false;
    bool m_read = false;
    bool m_damagedInPlace = false; // a damaged file that could not go aside is never written over
    // A write failed; the file is written again (as it then is) at the next check, so the failure
    // clears once the disk takes writes, and no stale copy is ever tried again.
    bool m_writeAgain = false;
    CancellationSource m_lifetime;
    CancellationSource m_wait;
};

} // namespace quillstead
