/*
 * Turns file system notifications into one delayed settled() signal. Each notification first
 * brings the watcher in line with the paths the callback now returns, then replaces the running
 * wait with a new one. Only a wait that runs out uncancelled emits.
 */
#include "core/Services/Coding/FolderWatch.h"

#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>

namespace quillstead {

FolderWatch::FolderWatch(Paths paths, Clock &clock, std::chrono::milliseconds quiet, QObject *parent)
    : QObject(parent)
    , m_paths(std::move(paths))
    , m_clock(clock)
    , m_quiet(quiet)
{
}

FolderWatch::~FolderWatch()
{
    m_pending.cancel();
}

void FolderWatch::start()
{
    if (m_watcher)
        return;
    m_watcher = new QFileSystemWatcher(this);
    const auto changed = [this] {
        rearm();
        poke();
    };
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, changed);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, changed);
    rearm();
}

void FolderWatch::rearm()
{
    if (!m_watcher)
        return;
    // Sets: a calendar holds a file per item, thousands of them, and this runs at every change.
    QSet<QString> folders;
    // Absolute paths, so that they match the watcher's own lists as strings.
    QSet<QString> files;
    for (const QString &path : m_paths()) {
        const QFileInfo info(path);
        if (info.isDir())
            folders.insert(info.absoluteFilePath());
        else if (info.exists())
            files.insert(info.absoluteFilePath());
    }
    const QStringList watchedFolders = m_watcher->directories();
    const QStringList watchedFiles = m_watcher->files();
    QStringList gone;
    for (const QString &watched : watchedFolders) {
        // remove() is true for a path still wanted and takes it out of the set, so unchanged paths
        // are neither dropped nor added again.
        if (!folders.remove(watched))
            gone.append(watched);
    }
    for (const QString &watched : watchedFiles) {
        if (!files.remove(watched))
            gone.append(watched);
    }
    if (!gone.isEmpty())
        m_watcher->removePaths(gone);
    // What is left was not watched yet.
    const QStringList added = QStringList(folders.cbegin(), folders.cend()) + QStringList(files.cbegin(), files.cend());
    if (!added.isEmpty())
        m_watcher->addPaths(added);
}

void FolderWatch::poke()
{
    // The earlier wait holds a token of the old source; the new source gives the next wait a token
    // that is not cancelled.
    m_pending.cancel();
    m_pending = CancellationSource();
    detach(settleAfterQuiet(QPointer(this), m_pending.token()), "FolderWatch.settle");
}

QCoro::Task<void> FolderWatch::settleAfterQuiet(QPointer<FolderWatch> self, CancellationToken token)
{
    if (!self)
        co_return;
    const bool quiet = co_await self->m_clock.sleep(self->m_quiet, token);
    // The object can be destroyed while the coroutine is suspended, so self is tested again before
    // it is used.
    if (!quiet || token.isCancelled() || !self)
        co_return;
    Q_EMIT self->settled();
}

} // namespace quillstead
