#pragma once

// Notices changes to this computer's calendars and reminders (a file watch on the store's roots,
// sources, collections and item files, re-armed as folders and files come and go) and, once changes have been quiet for
// 3 s on the injectable clock, runs the re-sync it was given: both uploads, then the reminders
// screen's refresh. Only the first start() registers; there is no stop. Main thread.

#include <QCoro/QCoroTask>
#include <QObject>

#include <chrono>
#include <functional>

namespace quillstead {

class CalendarStore;
class Clock;
class FolderWatch;

class EventKitChangeObserver final : public QObject
{
    Q_OBJECT

public:
    using Resync = std::function<QCoro::Task<void>()>;
    static constexpr std::chrono::milliseconds debounce{3000};

    EventKitChangeObserver(CalendarStore &store, Clock &clock, Resync resync, QObject *parent = nullptr);
    ~EventKitChangeObserver() override;

    void start();
    bool isStarted() const;
    // Restarts the quiet wait; the watch calls it, and so may a store that reports changes itself.
    void storeChanged();

Q_SIGNALS:
    // A re-sync began (after the quiet wait).
    void resyncStarted();

private:
    Resync m_resync;
    FolderWatch *m_watch; // parent: this
};

} // namespace quillstead
