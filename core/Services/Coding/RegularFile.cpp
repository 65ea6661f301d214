#include "core/Services/Coding/RegularFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillstead::RegularFile {

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

Opened open(const QString &path)
{
    Opened opened;
    const QByteArray native = QFile::encodeName(path);
    struct stat named = {};
    // stat follows symbolic links: what a link names is what is checked.
    if (::stat(native.constData(), &named) != 0) {
        opened.failure = systemReason(errno);
        return opened;
    }
    if (!S_ISREG(named.st_mode)) {
        opened.failure = notRegularReason;
        return opened;
    }
    // Without waiting, in case a pipe took the file's place since: an open of a pipe blocks until a
    // writer comes.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        opened.failure = systemReason(errno);
        return opened;
    }
    struct stat held = {};
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
        ::close(fd);
        opened.failure = notRegularReason;
        return opened;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        opened.failure = file->errorString();
        return opened;
    }
    opened.file = std::move(file);
    opened.size = qint64(held.st_size);
    return opened;
}

std::optional<QByteArray> readHead(QFile &file, qint64 maxBytes)
{
    QByteArray bytes = file.read(std::max<qint64>(maxBytes, 0));
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

} // namespace quillstead::RegularFile
