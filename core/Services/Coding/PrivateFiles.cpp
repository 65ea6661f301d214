#include "core/Services/Coding/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <sys/stat.h>

namespace quillstead::PrivateFiles {

namespace {
constexpr QFileDevice::Permissions ownerFolder
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
} // namespace

bool makeFolder(const QString &path)
{
    const QString folder = QDir::cleanPath(QDir(path).absolutePath());
    QStringList missing;
    for (QString level = folder; !QFileInfo::exists(level);) {
        missing.prepend(level);
        const QString parent = QFileInfo(level).path();
        if (parent == level)
            break;
        level = parent;
    }
    // The mode goes to mkdir itself, so no level is ever readable by others, not even briefly.
    // Another process may create a level first; whether it is a folder is checked at the end.
    for (const QString &level : std::as_const(missing))
        QDir().mkdir(level, ownerFolder);
    QFile::setPermissions(folder, ownerFolder); // best effort: the files inside are 0600 anyway
    return QFileInfo(folder).isDir();
}

bool claimUserFolder(const QString &path, uint user)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info
    {
    };
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != user)
        return false;
    if ((info.st_mode & 07777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        return false;
    return true;
}

} // namespace quillstead::PrivateFiles
