#include "core/Services/Config/Defaults.h"
#include "core/Services/Config/SharedInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <chrono>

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

    DiskSyncCoalescer(QSettings &settings, QObject *parent)
        : QObject(parent)
        , m_settings(settings)
    {
        m_timer->setObjectName(QStringLiteral("diskSync"));
        m_timer->setSingleShot(true);
        m_timer->setInterval(interval);
        connect(m_timer, &QTimer::timeout, this, [this] { m_settings.sync(); });
        settings.installEventFilter(this);
        if (QCoreApplication *app = QCoreApplication::instance())
            connect(app, &QCoreApplication::aboutToQuit, this, [this] { m_settings.sync(); });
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
    QTimer *m_timer = new QTimer(this); // parent: this
};

} // namespace

Defaults::Defaults(const QString &iniPath, QObject *parent)
    : QObject(parent)
    , m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{
    new DiskSyncCoalescer(*m_settings, this); // parent: this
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

void Defaults::sync()
{
    m_settings->sync();
}

} // namespace quillstead
