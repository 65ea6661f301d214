#include "core/Services/Audio/RecordingsFolder.h"

#include "core/Services/Diagnostics/Logger.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QUuid>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace quillstead::RecordingsFolder {

namespace {

QMutex mutex;
QString parentOverride;
QString settled;

QString parentFolder()
{
    return parentOverride.isEmpty() ? QDir::tempPath() : parentOverride;
}

// A folder that is really ours: a directory (not a link to one), owned by this user, mode 0700.
bool isPrivateFolder(const QByteArray &native)
{
    struct stat info
    {
    };
    if (::lstat(native.constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 0777) == 0700;
}

QString makePrivate()
{
    const QString wanted = parentFolder() + QStringLiteral("/quillstead-%1-recordings").arg(::getuid());
    const QByteArray native = QFile::encodeName(wanted);
    if (::mkdir(native.constData(), 0700) == 0 || errno == EEXIST) {
        struct stat info
        {
        };
        if (::lstat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid())
            ::chmod(native.constData(), 0700);
        if (isPrivateFolder(native))
            return wanted;
    }
    qCCritical(Log::recorder, "recordings folder %s is not private to this user — using a fresh one",
               qUtf8Printable(wanted));
    QByteArray pattern = QFile::encodeName(parentFolder() + QStringLiteral("/quillstead-recordings-XXXXXX"));
    if (::mkdtemp(pattern.data()) == nullptr)
        return {};
    return QFile::decodeName(pattern);
}

} // namespace

QString prepareAtStartup()
{
    QMutexLocker lock(&mutex);
    settled = makePrivate();
    if (settled.isEmpty()) {
        qCCritical(Log::recorder, "no private recordings folder could be made in %s", qUtf8Printable(parentFolder()));
        return {};
    }
    QDir dir(settled);
    int removed = 0;
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (dir.remove(name))
            ++removed;
    }
    if (removed > 0)
        qCInfo(Log::recorder, "recordings folder: removed %d file(s) left by an earlier run", removed);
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
    parentOverride = parent;
    settled.clear();
}

} // namespace quillstead::RecordingsFolder
