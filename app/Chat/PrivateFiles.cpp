#include "app/Chat/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace quillstead::PrivateFiles {

namespace {
constexpr QFileDevice::Permissions ownerFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions ownerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
} // namespace

bool makeFolder(const QString &path)
{
    QDir().mkpath(path);
    QFile::setPermissions(path, ownerFolder); // best effort: the files inside are 0600 anyway
    return QFileInfo(path).isDir();
}

bool writeAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    const auto fail = [&] {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail();
    // Restricted before the first byte, so the text is never readable by others, not even briefly.
    file.setPermissions(ownerFile);
    if (file.write(bytes) != bytes.size())
        return fail();
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QFile::setPermissions(path, ownerFile); // an old file keeps its mode through the rename
    return true;
}

} // namespace quillstead::PrivateFiles
