#pragma once

#include <QDir>
#include <QFile>
#include <QString>

namespace quillstead::test {

// Wake-ups of this process's thread of that name so far (each wake ends in one voluntary switch);
// -1 when there is no such thread.
inline qint64 wakeUpsOf(const QString &thread)
{
    const auto read = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (read(QStringLiteral("/proc/self/task/%1/comm").arg(task)).trimmed() != thread)
            continue;
        for (const QString &line : read(QStringLiteral("/proc/self/task/%1/status").arg(task)).split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:"))
                return line.section(':', 1).trimmed().toLongLong();
        }
    }
    return -1;
}

} // namespace quillstead::test
