#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class QFile;

namespace quillstead {

// Opening a file to read it when it is a plain file on disk. A named pipe waits for a writer that may
// never come, a device or /proc-like file never ends and a socket cannot be read at all: each is
// refused before anything opens it, by what a symbolic link names as well as by the path itself, and
// checked again on what was opened, so a file swapped in between is refused too. Blocking calls all
// of them (a slow or hung mount blocks in the first one): never on the GUI thread.
namespace RegularFile {

// "not a regular file": the reason given for anything that is not one.
inline const QString notRegularReason = QStringLiteral("not a regular file");

struct Opened
{
    std::unique_ptr<QFile> file; // open for reading, or null
    qint64 size = 0;             // as the file system gives it, before a byte is read
    QString failure;             // why it is null: the system's words, or notRegularReason

    explicit operator bool() const { return file != nullptr; }
};

Opened open(const QString &path);

// At most `maxBytes` bytes from the start of the file; none when it cannot be read.
std::optional<QByteArray> readHead(QFile &file, qint64 maxBytes);

} // namespace RegularFile

} // namespace quillstead
