#include "core/Services/Audio/RecordingsFolder.h"

#include "core/Services/Coding/PrivateFiles.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace quillstead::RecordingsFolder {

namespace {

QMutex mutex;
QString parentOverride;
QString settled;
// The locks on the instance folders this process prepared, held open until it ends.
std::vector<int> heldLocks;

// Starts take turns on this lock: a start that swept between another's making its folder and locking
// it would take that folder for an ended instance's.
const QString startLockName = QStringLiteral(".start.lock");
// In each instance folder; hidden, so a listing of the recordings does not show it.
const QString instanceLockName = QStringLiteral(".lock");
const QString instancePrefix = QStringLiteral("run-");

QString parentFolder()
{
    return parentOverride.isEmpty() ? QDir::tempPath() : parentOverride;
}

QString makePrivate()
{
    const QString wanted = parentFolder() + QStringLiteral("/quillstead-%1-recordings").arg(::getuid());
    if (PrivateFiles::claimUserFolder(wanted, ::getuid()))
        return wanted;
    qCCritical(Log::recorder, "recordings folder %s is not private to this user — using a fresh one",
               qUtf8Printable(wanted));
    QByteArray pattern = QFile::encodeName(parentFolder() + QStringLiteral("/quillstead-recordings-XXXXXX"));
    if (::mkdtemp(pattern.data()) == nullptr)
        return {};
    return QFile::decodeName(pattern);
}

int openLock(const QString &path, int flags)
{
    return ::open(QFile::encodeName(path).constData(), flags | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
}

// Removes an instance folder whose lock nobody holds; keeps it when its instance runs or when its lock
// cannot be read. Returns the recordings removed.
int sweepInstance(const QString &folder)
{
    const int fd = openLock(folder + QLatin1Char('/') + instanceLockName, 0);
    if (fd < 0 && errno != ENOENT)
        return 0;
    // Without its lock file the folder's instance stopped while making it, within its start's turn.
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return 0;
    }
    QDir dir(folder);
    const int recordings = int(dir.entryList(QDir::Files).size());
    const bool removed = dir.removeRecursively();
    if (fd >= 0)
        ::close(fd);
    return removed ? recordings : 0;
}

int sweep(const QString &shared)
{
    QDir dir(shared);
    int removed = 0;
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks)) {
        if (name.startsWith(instancePrefix))
            removed += sweepInstance(dir.filePath(name));
    }
    // Recordings straight in the shared folder are an earlier version's, which kept no instance folders.
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name != startLockName && dir.remove(name))
            ++removed;
    }
    return removed;
}

// This instance's folder, locked for the life of the process; empty when none could be made.
QString claimInstance(const QString &shared)
{
    QByteArray pattern
        = QFile::encodeName(shared + QLatin1Char('/') + instancePrefix + QStringLiteral("%1-XXXXXX").arg(::getpid()));
    if (::mkdtemp(pattern.data()) == nullptr)
        return {};
    const QString folder = QFile::decodeName(pattern);
    const int fd = openLock(folder + QLatin1Char('/') + instanceLockName, O_CREAT | O_EXCL);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        heldLocks.push_back(fd);
    } else {
        if (fd >= 0)
            ::close(fd);
        qCWarning(Log::recorder, "recordings folder %s could not be locked: another start may delete it",
                  qUtf8Printable(folder));
    }
    return folder;
}

// A start holds the turn for a moment; one stopped half-way must not stall this one.
bool takeTurn(int startLock)
{
    for (int attempt = 0; startLock >= 0 && attempt < 100; ++attempt) {
        if (::flock(startLock, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK)
            return false;
        ::usleep(20000);
    }
    return false;
}

void releaseHeldLocks()
{
    for (const int fd : heldLocks)
        ::close(fd);
    heldLocks.clear();
}

} // namespace

QString prepareAtStartup()
{
    QMutexLocker lock(&mutex);
    settled.clear();
    const QString shared = makePrivate();
    if (shared.isEmpty()) {
        qCCritical(Log::recorder, "no private recordings folder could be made in %s", qUtf8Printable(parentFolder()));
        return {};
    }
    const int startLock = openLock(shared + QLatin1Char('/') + startLockName, O_CREAT);
    const bool turnTaken = takeTurn(startLock);
    // Without the turn a folder being made beside this start could look abandoned: leave all of them.
    const int removed = turnTaken ? sweep(shared) : 0;
    settled = claimInstance(shared);
    if (startLock >= 0)
        ::close(startLock);
    if (!turnTaken)
        qCWarning(Log::recorder, "recordings folder %s could not be locked: nothing left there was removed",
                  qUtf8Printable(shared));
    if (removed > 0)
        qCInfo(Log::recorder, "recordings folder: removed %d file(s) left by an earlier run", removed);
    if (settled.isEmpty())
        qCCritical(Log::recorder, "no folder for this instance could be made in %s", qUtf8Printable(shared));
    return settled;
}

QString path()
{
    {
        QMutexLocker lock(&mutex);
        if (!settled.isEmpty())
            return settled;
    }
    return prepareAtStartup();
}

QString newRecordingPath(const QString &prefix)
{
    const QString folder = path();
    if (folder.isEmpty())
        return {};
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return folder + QLatin1Char('/') + prefix + uuid + QStringLiteral(".wav");
}

void setParentForTesting(const QString &parent)
{
    QMutexLocker lock(&mutex);
    releaseHeldLocks();
    parentOverride = parent;
    settled.clear();
}

} // namespace quillstead::RecordingsFolder
