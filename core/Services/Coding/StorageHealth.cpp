/*
 * Keeps a record of file writes that failed and of files found damaged, retries the failed writes,
 * and signals when either record changes. A writer reports a failure with a retry callback; the
 * entry waits until a save of that path is noted, a retry succeeds or the path is forgotten. A
 * timer on the object's own thread hands the retries to a pool thread. One mutex guards the
 * records and a set of path locks keeps retries apart from removals; where both are needed, the
 * path lock is taken first.
 */
#include "core/Services/Coding/StorageHealth.h"

#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThreadPool>
#include <QTimer>

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>

namespace quillstead {

namespace {

// A lower rank is more serious; worstFailure() picks the lowest.
int rank(SaveTrouble trouble)
{
    switch (trouble) {
    case SaveTrouble::diskFull:
        return 0;
    case SaveTrouble::readOnly:
        return 1;
    case SaveTrouble::other:
        return 2;
    }
    return 2;
}

bool isUnder(const QString &path, const QString &folder)
{
    // The slash is added so that only whole names match: for folder /a/b, /a/b/c is under it and
    // /a/bc is not.
    return path == folder || path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

// The nearest folder of the path that exists: a folder that could not be made is judged by its parent.
QString existingFolderOf(const QString &path)
{
    QString folder = QFileInfo(path).absolutePath();
    // The test against the root ends the climb even when no level counts as a folder.
    while (!QFileInfo(folder).isDir() && folder != QDir::rootPath())
        folder = QFileInfo(folder).absolutePath();
    return folder;
}

} // namespace

StorageHealth::StorageHealth()
{
    // Created on first use, which may be a writer's thread: its signals belong to the main thread.
    if (QCoreApplication *app = QCoreApplication::instance())
        moveToThread(app->thread());
}

StorageHealth::~StorageHealth() = default;

StorageHealth &StorageHealth::shared()
{
    return SharedInstance<StorageHealth>::get();
}

std::unique_lock<std::mutex> StorageHealth::lockPath(const QString &path)
{
    // Paths share a fixed set of mutexes by hash, so two different paths may get the same one. A
    // thread that holds one of these locks must not ask for another, not even for a different
    // path.
    return std::unique_lock<std::mutex>(m_pathLocks[qHash(path) % m_pathLocks.size()]);
}

void StorageHealth::noteSaved(const QString &path)
{
    bool was = false;
    {
        const std::lock_guard lock(m_mutex);
        ++m_generation;
        was = m_waiting.remove(path) > 0;
    }
    // A save of a path that was not waiting changes nothing a listener can see, so it sends no
    // signal.
    if (was)
        announce();
}

void StorageHealth::noteFailed(const QString &path, const QString &reason, Retry retry)
{
    // Built before the mutex is taken, because it queries the file system, which can be slow.
    SaveFailure failure{path, troubleOf(path), existingFolderOf(path), reason};
    {
        const std::lock_guard lock(m_mutex);
        // A repeated failure replaces the path's entry and gives it a new generation, by which
        // retryPending() notices that its copy is out of date.
        m_waiting.insert(path, Waiting{std::move(failure), std::move(retry), ++m_generation});
    }
    announce();
}

void StorageHealth::forget(const QString &pathOrFolder)
{
    // A retry under way finishes first, so the caller's removal comes after its write, never before.
    std::array<std::unique_lock<std::mutex>, std::tuple_size_v<decltype(m_pathLocks)>> all;
    // Taken in index order, so two calls at once cannot deadlock. The caller must hold no path
    // lock itself.
    for (std::size_t i = 0; i < m_pathLocks.size(); ++i)
        all[i] = std::unique_lock<std::mutex>(m_pathLocks[i]);
    bool removed = false;
    {
        const std::lock_guard lock(m_mutex);
        ++m_generation;
        removed = m_waiting.removeIf([&](const auto &entry) { return isUnder(entry.key(), pathOrFolder); }) > 0;
    }
    if (removed)
        announce();
}

std::optional<SaveFailure> StorageHealth::worstFailure() const
{
    const std::lock_guard lock(m_mutex);
    std::optional<SaveFailure> worst;
    for (const Waiting &waiting : m_waiting) {
        // Equal ranks are settled by the smaller path, so the answer does not depend on the order
        // of the container.
        if (!worst || rank(waiting.failure.trouble) < rank(worst->trouble)
            || (rank(waiting.failure.trouble) == rank(worst->trouble) && waiting.failure.path < worst->path))
            worst = waiting.failure;
    }
    return worst;
}

int StorageHealth::pendingCount() const
{
    const std::lock_guard lock(m_mutex);
    return int(m_waiting.size());
}

void StorageHealth::retryPending()
{
    QList<QString> paths;
    {
        const std::lock_guard lock(m_mutex);
        // Only the paths are copied; each entry is looked up again under its path lock, since it
        // may be gone by its turn.
        paths = m_waiting.keys();
    }
    std::sort(paths.begin(), paths.end());
    for (const QString &path : std::as_const(paths)) {
        const std::unique_lock pathLock = lockPath(path);
        Waiting waiting;
        {
            const std::lock_guard lock(m_mutex);
            const auto found = m_waiting.constFind(path);
            if (found == m_waiting.cend())
                continue; // written or removed since
            // Copied out so that the callback runs without m_mutex, which noteSaved() and
            // noteFailed() need. The path lock stays held meanwhile, so the callback must not call
            // lockPath() or forget().
            waiting = *found;
        }
        // An empty result means the write succeeded. An entry without a callback keeps its old
        // reason and only has its trouble judged again.
        const std::optional<QString> failure = waiting.retry ? waiting.retry() : waiting.failure.reason;
        if (!failure) {
            qCInfo(Log::app, "StorageHealth.retryPending: %s was written on a later try", qUtf8Printable(path));
            noteSaved(path);
            continue;
        }
        // Still failing: the trouble may have changed (space freed, but the folder went read-only).
        const SaveTrouble trouble = troubleOf(path);
        bool changedTrouble = false;
        {
            const std::lock_guard lock(m_mutex);
            const auto found = m_waiting.find(path);
            // If the entry had generation 5 when copied and a new failure made it 6 during the
            // retry, the newer report stands and this result is dropped.
            if (found != m_waiting.end() && found->generation == waiting.generation) {
                changedTrouble = found->failure.trouble != trouble;
                found->failure.trouble = trouble;
                found->failure.reason = *failure;
            }
        }
        if (changedTrouble)
            announce();
    }
}

void StorageHealth::startRetrying(std::chrono::milliseconds interval)
{
    // The timer becomes a child of this object, so the call belongs on this object's thread. A
    // later call only changes the interval.
    if (!m_timer) {
        m_timer = new QTimer(this); // parent: this
        m_timer->setObjectName(QStringLiteral("storageRetry"));
        connect(m_timer, &QTimer::timeout, this, &StorageHealth::retryInBackground);
    }
    m_timer->setInterval(interval);
    if (pendingCount() > 0)
        m_timer->start();
}

void StorageHealth::retryInBackground()
{
    {
        const std::lock_guard lock(m_mutex);
        // A tick that comes while a pass is still running is dropped, so slow retries do not pile
        // up on the pool.
        if (m_retrying || m_waiting.isEmpty())
            return;
        m_retrying = true;
    }
    // A disk that hangs must not hang the window: the writes are tried on a worker.
    QThreadPool::globalInstance()->start([this] {
        retryPending();
        const std::lock_guard lock(m_mutex);
        m_retrying = false;
    });
}

void StorageHealth::noteDamaged(DamagedFile file)
{
    {
        const std::lock_guard lock(m_mutex);
        // Paths stay in this set after acknowledgeDamaged(), so a file is reported once in the
        // lifetime of this object.
        if (m_toldDamaged.contains(file.path))
            return;
        m_toldDamaged.insert(file.path);
    }
    qCWarning(Log::app, "StorageHealth.noteDamaged: %s could not be read; moved to %s", qUtf8Printable(file.path),
              qUtf8Printable(file.movedTo));
    {
        const std::lock_guard lock(m_mutex);
        m_damaged.append(std::move(file));
    }
    announce();
}

void StorageHealth::noteUnreadable(const QList<UnreadableFile> &files, const QString &lookAfter)
{
    for (const UnreadableFile &file : files)
        noteDamaged({file.path, QString(), lookAfter, std::nullopt, file.reason});
}

void StorageHealth::noteConsequence(const QString &path, const QString &consequence)
{
    {
        const std::lock_guard lock(m_mutex);
        const auto file = std::find_if(m_damaged.begin(), m_damaged.end(),
                                       [&](const DamagedFile &damaged) { return damaged.path == path; });
        // An unknown path or an unchanged text leaves the record alone and sends no signal.
        if (file == m_damaged.end() || file->consequence == consequence)
            return;
        file->consequence = consequence;
    }
    announce();
}

QList<DamagedFile> StorageHealth::damagedFiles() const
{
    const std::lock_guard lock(m_mutex);
    return m_damaged;
}

void StorageHealth::acknowledgeDamaged()
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_damaged.isEmpty())
            return;
        m_damaged.clear();
    }
    announce();
}

SaveTrouble StorageHealth::troubleOf(const QString &path)
{
    const QString folder = existingFolderOf(path);
    struct statvfs fs = {};
    const QByteArray native = QFile::encodeName(folder);
    if (::statvfs(native.constData(), &fs) == 0) {
        if (fs.f_flag & ST_RDONLY)
            return SaveTrouble::readOnly;
        // A few blocks may stay free to root only, or be too few for a whole file.
        if (fs.f_bavail == 0 || fs.f_bavail * fs.f_frsize < 64 * 1024)
            return SaveTrouble::diskFull;
    }
    // Also reached when statvfs fails. A folder this process may not write to counts as read-only,
    // even on a writable file system.
    if (::access(native.constData(), W_OK) != 0)
        return SaveTrouble::readOnly;
    return SaveTrouble::other;
}

void StorageHealth::announce()
{
    // Queued even when called on the object's own thread, so listeners run after the caller has
    // released its locks, and the timer is touched only on its own thread.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_timer) {
                if (pendingCount() > 0) {
                    // Starting an active timer would begin its interval anew, and frequent
                    // failures could then put off the retry again and again.
                    if (!m_timer->isActive())
                        m_timer->start();
                } else {
                    m_timer->stop();
                }
            }
            Q_EMIT changed();
        },
        Qt::QueuedConnection);
}

} // namespace quillstead
