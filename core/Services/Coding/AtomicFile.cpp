#include "core/Services/Coding/AtomicFile.h"

#include "core/Services/Coding/StorageHealth.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace quillstead {

namespace {

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString failure(const QString &path, const QString &reason)
{
    return QStringLiteral("cannot write %1: %2").arg(path, reason);
}

std::optional<QString> writeFile(const QString &path, const QByteArray &bytes, const AtomicFile::Passage &passage,
                                 bool ownerOnlyAccess)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failure(path, file.errorString());
    // Set after open(), which copies an old file's mode onto the temporary file; the rename keeps this one.
    if (ownerOnlyAccess && !file.setPermissions(ownerOnly)) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return failure(path, reason);
    }
    const std::unique_ptr<QIODevice> through = passage ? passage(file) : nullptr;
    QIODevice &out = through ? *through : file;
    // A device may take fewer bytes than offered; only a refusal is a failure.
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = out.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0) {
            const QString reason = out.errorString();
            file.cancelWriting(); // the temporary file goes; the target is untouched
            return failure(path, reason);
        }
        written += n;
    }
    // commit() renames over the target even when its own flush failed (a full disk): the buffered
    // bytes must be seen to reach the file first, or the old file is replaced by an empty one.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return failure(path, reason);
    }
    if (!file.commit())
        return failure(path, file.errorString());
    return std::nullopt;
}

enum class Later { retry, never };

// Every write reports to the kept files' health; a failed one keeps its bytes there for a later try.
std::optional<QString> reportedWrite(const QString &path, const QByteArray &bytes, const AtomicFile::Passage &passage,
                                     bool ownerOnlyAccess, Later later = Later::retry)
{
    StorageHealth &health = StorageHealth::shared();
    const std::unique_lock lock = health.lockPath(path);
    std::optional<QString> failed = writeFile(path, bytes, passage, ownerOnlyAccess);
    if (!failed) {
        health.noteSaved(path);
        return std::nullopt;
    }
    if (later == Later::never)
        return failed;
    StorageHealth::Retry retry;
    if (!passage) // a passage is a test's device, not a disk to try again
        retry = [path, bytes, ownerOnlyAccess] { return writeFile(path, bytes, {}, ownerOnlyAccess); };
    health.noteFailed(path, *failed, std::move(retry));
    return failed;
}

} // namespace

std::optional<QString> AtomicFile::write(const QString &path, const QByteArray &bytes)
{
    return write(path, bytes, Passage());
}

std::optional<QString> AtomicFile::write(const QString &path, const QByteArray &bytes, const Passage &passage)
{
    return reportedWrite(path, bytes, passage, false);
}

std::optional<QString> AtomicFile::writePrivate(const QString &path, const QByteArray &bytes)
{
    return reportedWrite(path, bytes, Passage(), true);
}

std::optional<QString> AtomicFile::writePrivateOnce(const QString &path, const QByteArray &bytes)
{
    return reportedWrite(path, bytes, Passage(), true, Later::never);
}

std::optional<QString> AtomicFile::moveAside(const QString &path, const QDateTime &now)
{
    const QString stamp = now.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString aside = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    if (QFile::rename(path, aside) || QFile::copy(path, aside))
        return aside;
    return std::nullopt;
}

} // namespace quillstead
