#include "core/Services/Coding/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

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

} // namespace quillstead::PrivateFiles
