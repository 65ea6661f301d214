#include "platform/Desktop/ReducedMotion.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <QVariant>

#include <optional>

namespace quillstead::ReducedMotion {

namespace {

constexpr int portalTimeoutMs = 250;

const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString settingNamespace = QStringLiteral("org.gnome.desktop.interface");
const QString settingKey = QStringLiteral("enable-animations");

// The portal wraps the value in one or two variants depending on its version.
QVariant unwrap(QVariant value)
{
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

bool reducedFrom(const QVariant &wrapped)
{
    const QVariant enabled = unwrap(wrapped);
    return enabled.typeId() == QMetaType::Bool && !enabled.toBool();
}

// Asked once, then kept up to date by the portal's change signal: screens read it every time they
// are built, and a blocking round trip each time would hold up every pane switch.
class Follower final : public QObject
{
    Q_OBJECT

public:
    explicit Follower(QDBusConnection bus)
    {
        bus.connect(QString(), portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                    SLOT(settingChanged(QDBusMessage)));
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"), portalPath,
                                                           settingsInterface, QStringLiteral("Read"));
        call << settingNamespace << settingKey;
        const QDBusMessage reply = bus.call(call, QDBus::Block, portalTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            reduced = reducedFrom(reply.arguments().constFirst());
    }

    bool reduced = false;

private Q_SLOTS:
    void settingChanged(const QDBusMessage &change)
    {
        const QList<QVariant> arguments = change.arguments();
        if (arguments.size() == 3 && arguments.at(0).toString() == settingNamespace
            && arguments.at(1).toString() == settingKey)
            reduced = reducedFrom(arguments.at(2));
    }
};

} // namespace

bool requested()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // Never destroyed: the bus connection may be gone by the time statics are.
    static const Follower *follower = new Follower(bus);
    return follower->reduced;
}

} // namespace quillstead::ReducedMotion

#include "ReducedMotion.moc"
