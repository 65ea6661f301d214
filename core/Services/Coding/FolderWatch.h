#pragma once

#include "core/Services/Async/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <chrono>
#include <functional>

class QFileSystemWatcher;

namespace quillstead {

class Clock;

// Files and folders other programs write too, watched while the program runs. A change (a file
// written in place or renamed over, an entry added to or removed from a watched folder) restarts a
// quiet wait on the clock; once changes have been quiet for that long, settled() is emitted once for
// the whole burst, so a sync client's run of renames is one re-read. The paths are asked for again at
// every change: a folder made later is watched from then on, and a file replaced by a rename (the
// watch went with the old file) is watched again. Paths that do not exist are left out until they
// do. Main thread.
class FolderWatch final : public QObject
{
    Q_OBJECT

public:
    using Paths = std::function<QStringList()>;

    FolderWatch(Paths paths, Clock &clock, std::chrono::milliseconds quiet, QObject *parent = nullptr);
    ~FolderWatch() override;

    // Only the first call watches; there is no stop.
    void start();
    bool isStarted() const { return m_watcher != nullptr; }
    // Asks for the paths again (one may exist now) without waiting for a change.
    void rearm();
    // Restarts the quiet wait, as a change on disk does.
    void poke();

Q_SIGNALS:
    void settled();

private:
    static QCoro::Task<void> settleAfterQuiet(QPointer<FolderWatch> self, CancellationToken token);

    Paths m_paths;
    Clock &m_clock;
    std::chrono::milliseconds m_quiet;
    QFileSystemWatcher *m_watcher = nullptr; // parent: this
    CancellationSource m_pending;
};

} // namespace quillstead
