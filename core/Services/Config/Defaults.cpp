#include "core/Services/Config/Defaults.h"

#include "core/Services/Async/Clock.h"
#include "core/Services/Coding/AtomicFile.h"
#include "core/Services/Coding/StorageHealth.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>

namespace quillstead {

namespace {

// QSettings asks for a sync through an UpdateRequest event after every event-loop turn that wrote,
// and each sync rewrites the whole file and flushes it to disk: a writer of many keys in a row (the
// Slack mirror's marks, one per conversation) paid a flushed rewrite per key. The request is taken
// here and the file is synced at most once per interval instead; every reader in the process sees a
// write at once all the same (QSettings shares one cache per file). The shared store is never
// destroyed, so quitting syncs too. A child of the store; its timer is "diskSync".
class DiskSyncCoalescer final : public QObject
{
public:
    static constexpr std::chrono::milliseconds interval{250};

    DiskSyncCoalescer(QSettings &settings, std::function<void()> sync, QObject *parent)
        : QObject(parent)
        , m_settings(settings)
        , m_sync(std::move(sync))
    {
        m_timer->setObjectName(QStringLiteral("diskSync"));
        m_timer->setSingleShot(true);
        m_timer->setInterval(interval);
        connect(m_timer, &QTimer::timeout, this, [this] { m_sync(); });
        settings.installEventFilter(this);
        if (QCoreApplication *app = QCoreApplication::instance())
            connect(app, &QCoreApplication::aboutToQuit, this, [this] { m_sync(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != &m_settings || event->type() != QEvent::UpdateRequest)
            return QObject::eventFilter(watched, event);
        if (!m_timer->isActive())
            m_timer->start();
        return true;
    }

private:
    QSettings &m_settings;
    std::function<void()> m_sync;
    QTimer *m_timer = new QTimer(this); // parent: this
};

// What QSettings writes is UTF-8 that ends in a line break, with every control character escaped:
// anything else means the file was damaged (zeroed, garbled, cut short) after it was written.
bool looksDamaged(const QByteArray &bytes, QSettings::Status status)
{
    if (status == QSettings::FormatError)
        return true;
    if (bytes.isEmpty())
        return false;
    const bool control = std::any_of(bytes.cbegin(), bytes.cend(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\r' && c != '\t';
    });
    return control || !bytes.endsWith('\n') || !bytes.isValidUtf8();
}

// A key that damage made up rather than one that was written: control characters or undecodable text.
bool isPlausibleKey(const QString &key)
{
    return !key.isEmpty() && std::none_of(key.cbegin(), key.cend(), [](QChar c) {
        return c.unicode() < 0x20 || c == QChar::ReplacementCharacter;
    });
}

} // namespace

Defaults::Defaults(const QString &iniPath, QObject *parent)
    : QObject(parent)
    , m_iniPath(iniPath)
    , m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
    , m_retry(new QTimer(this)) // parent: this
{
    recoverIfDamaged(iniPath);
    m_seenDigest = fileDigest();
    new DiskSyncCoalescer(
        *m_settings, [this] { sync(); }, this); // parent: this
    m_retry->setObjectName(QStringLiteral("settingsRetry"));
    m_retry->setSingleShot(true);
    m_retry->setInterval(retryInterval);
    connect(m_retry, &QTimer::timeout, this, &Defaults::sync);
}

void Defaults::recoverIfDamaged(const QString &iniPath)
{
    QFile file(iniPath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    file.close();
    if (!looksDamaged(bytes, m_settings->status()))
        return;
    m_recovered = true;
    // What parsed is kept; the damaged file goes aside before anything is written over it.
    QList<std::pair<QString, QVariant>> readable;
    for (const QString &key : m_settings->allKeys()) {
        if (isPlausibleKey(key))
            readable.append({key, m_settings->value(key)});
    }
    const std::optional<QString> aside = AtomicFile::moveAside(iniPath, Clock::shared().now());
    if (!aside) {
        qCWarning(Log::app, "Defaults: %s is damaged and could not be moved aside; it is left as it is",
                  qUtf8Printable(iniPath));
        return;
    }
    m_settings = std::make_unique<QSettings>(iniPath, QSettings::IniFormat);
    for (const auto &[key, value] : std::as_const(readable))
        m_settings->setValue(key, value);
    m_settings->sync();
    report(m_settings->status());
    StorageHealth::shared().noteDamaged(
        {iniPath, *aside, QStringLiteral("your preferences in Settings"), int(readable.size())});
}

void Defaults::report(QSettings::Status status)
{
    const QString path = m_settings->fileName();
    if (status == QSettings::NoError) {
        StorageHealth::shared().noteSaved(path);
        return;
    }
    // The changes stay in memory; this store tries the file again itself.
    StorageHealth::shared().noteFailed(path, QStringLiteral("cannot write ") + path, {});
    m_retry->start();
}

Defaults &Defaults::shared()
{
    return SharedInstance<Defaults>::get();
}

Defaults *Defaults::makeDefault()
{
    return new Defaults(defaultIniPath());
}

QString Defaults::defaultIniPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("Quillstead/Quillstead.conf"));
}

QString Defaults::encodeKey(const QString &key)
{
    // '/' and '\' are group separators for QSettings; encode them so keys stay flat and exact.
    return QString::fromLatin1(QUrl::toPercentEncoding(key, ".-_"));
}

QString Defaults::decodeKey(const QString &stored)
{
    return QUrl::fromPercentEncoding(stored.toLatin1());
}

bool Defaults::contains(const QString &key) const
{
    return m_settings->contains(encodeKey(key));
}

QVariant Defaults::value(const QString &key) const
{
    return m_settings->value(encodeKey(key));
}

std::optional<QString> Defaults::string(const QString &key) const
{
    const QVariant v = value(key);
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

std::optional<bool> Defaults::boolean(const QString &key) const
{
    const QVariant v = value(key);
    if (!v.isValid())
        return std::nullopt;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString text = v.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return std::nullopt;
}

std::optional<qint64> Defaults::integer(const QString &key) const
{
    const QVariant v = value(key);
    if (!v.isValid())
        return std::nullopt;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<double> Defaults::real(const QString &key) const
{
    const QVariant v = value(key);
    if (!v.isValid())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

std::optional<QByteArray> Defaults::data(const QString &key) const
{
    const QVariant v = value(key);
    if (!v.isValid())
        return std::nullopt;
    return v.toByteArray();
}

std::optional<QStringList> Defaults::stringList(const QString &key) const
{
    const QVariant v = value(key);
    if (!v.isValid())
        return std::nullopt;
    return v.toStringList();
}

void Defaults::set(const QString &key, const QVariant &value)
{
    m_settings->setValue(encodeKey(key), value);
    m_changedSinceSync = true;
    Q_EMIT changed(key);
}

void Defaults::setData(const QString &key, const QByteArray &bytes)
{
    set(key, QVariant(bytes));
}

void Defaults::remove(const QString &key)
{
    if (!contains(key))
        return;
    m_settings->remove(encodeKey(key));
    m_changedSinceSync = true;
    Q_EMIT changed(key);
}

void Defaults::removeIf(const std::function<bool(const QString &)> &predicate)
{
    for (const QString &key : keys()) {
        if (predicate(key))
            remove(key);
    }
}

QStringList Defaults::keys() const
{
    QStringList result;
    for (const QString &stored : m_settings->allKeys())
        result << decodeKey(stored);
    return result;
}

size_t Defaults::fileDigest() const
{
    QFile file(m_settings->fileName());
    return file.open(QIODevice::ReadOnly) ? qHash(file.readAll()) : 0;
}

void Defaults::readAgainIfChangedOnDisk()
{
    if (!m_changedSinceSync || fileDigest() == m_seenDigest)
        return;
    // QSettings takes the file for the one it last read while its size and time are the same: another
    // writer's edit of the same size within one clock tick (or a copy that keeps the time) would go
    // under its cached copy. A time it cannot have read makes it read the file again and merge. The
    // file is about to be written over anyway.
    const QByteArray path = QFile::encodeName(m_settings->fileName());
    struct stat info = {};
    if (::stat(path.constData(), &info) != 0)
        return;
    const timespec times[2] = {{0, UTIME_OMIT}, {info.st_mtim.tv_sec + 1, info.st_mtim.tv_nsec}};
    if (::utimensat(AT_FDCWD, path.constData(), times, 0) != 0)
        qCWarning(Log::app, "Defaults: %s changed on disk and could not be marked for a fresh read", path.constData());
}

void Defaults::sync()
{
    readAgainIfChangedOnDisk();
    m_settings->sync();
    QSettings::Status status = m_settings->status();
    if (status != QSettings::NoError) {
        // QSettings keeps an error once it had one; a second object over the same file shares the
        // unsaved changes and tells how this try went.
        QSettings again(m_settings->fileName(), QSettings::IniFormat);
        again.sync();
        status = again.status();
    }
    if (status == QSettings::NoError) {
        m_changedSinceSync = false;
        m_seenDigest = fileDigest();
    }
    report(status);
}

} // namespace quillstead
