#include "core/Services/Coding/AtomicFile.h"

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
    if (!file.commit())
        return failure(path, file.errorString());
    return std::nullopt;
}

} // namespace

std::optional<QString> AtomicFile::write(const QString &path, const QByteArray &bytes)
{
    return write(path, bytes, Passage());
}

std::optional<QString> AtomicFile::write(const QString &path, const QByteArray &bytes, const Passage &passage)
{
    return writeFile(path, bytes, passage, false);
}

std::optional<QString> AtomicFile::writePrivate(const QString &path, const QByteArray &bytes)
{
    return writeFile(path, bytes, Passage(), true);
}

} // namespace quillstead
