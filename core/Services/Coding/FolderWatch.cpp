#include "core/Services/Coding/FolderWatch.h"

#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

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
    QStringList folders;
    QStringList files;
    for (const QString &path : m_paths()) {
        const QFileInfo info(path);
        if (info.isDir())
            folders.append(info.absoluteFilePath());
        else if (info.exists())
            files.append(info.absoluteFilePath());
    }
    QStringList gone;
    for (const QString &watched : m_watcher->directories() + m_watcher->files()) {
        if (!folders.contains(watched) && !files.contains(watched))
            gone.append(watched);
    }
    if (!gone.isEmpty())
        m_watcher->removePaths(gone);
    QStringList added;
    for (const QString &folder : std::as_const(folders)) {
        if (!m_watcher->directories().contains(folder))
            added.append(folder);
    }
    for (const QString &file : std::as_const(files)) {
        if (!m_watcher->files().contains(file))
            added.append(file);
    }
    if (!added.isEmpty())
        m_watcher->addPaths(added);
}

void FolderWatch::poke()
{
    m_pending.cancel();
    m_pending = CancellationSource();
    detach(settleAfterQuiet(QPointer(this), m_pending.token()), "FolderWatch.settle");
}

QCoro::Task<void> FolderWatch::settleAfterQuiet(QPointer<FolderWatch> self, CancellationToken token)
{
    if (!self)
        co_return;
    const bool quiet = co_await self->m_clock.sleep(self->m_quiet, token);
    if (!quiet || token.isCancelled() || !self)
        co_return;
    Q_EMIT self->settled();
}

} // namespace quillstead
