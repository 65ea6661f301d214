#include "app/Chat/PrivateFiles.h"

#include <QDir>
#include <QFile>

namespace quillstead::PrivateFiles {

namespace {
constexpr QFileDevice::Permissions ownerFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ExeOwner;
} // namespace

bool makeFolder(const QString &path)
{
    QDir().mkpath(path);
    QFile::setPermissions(path, ownerFolder); // best effort: the files inside are 0600 anyway
    return QFileInfo(path).isDir();
}

} // namespace quillstead::PrivateFiles
