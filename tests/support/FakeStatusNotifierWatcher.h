#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

namespace quillstead::test {

// The StatusNotifierWatcher a panel's tray runs, on a connection of its own as a panel's would be:
// it takes the bus name and leaves it at will, with a tray host registered or not. Needs a private bus.
class FakeStatusNotifierWatcher final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    static inline const QString service = QStringLiteral("org.kde.StatusNotifierWatcher");
    static inline const QString path = QStringLiteral("/StatusNotifierWatcher");

    explicit FakeStatusNotifierWatcher(const QString &connectionName, bool hostRegistered = true)
        : bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
        , m_hostRegistered(hostRegistered)
    {
    }
    ~FakeStatusNotifierWatcher() override
    {
        leave();
        QDBusConnection::disconnectFromBus(bus.name());
    }

    bool serve()
    {
        return bus.registerObject(path, this, QDBusConnection::ExportAllProperties | QDBusConnection::ExportAllSlots)
            && bus.registerService(service);
    }
    void leave()
    {
        bus.unregisterService(service);
        bus.unregisterObject(path);
    }
    // A host that starts or quits behind a watcher that stays, announced as a watcher does.
    void setHostRegistered(bool registered)
    {
        m_hostRegistered = registered;
        bus.send(QDBusMessage::createSignal(path, service,
                                            registered ? QStringLiteral("StatusNotifierHostRegistered")
                                                       : QStringLiteral("StatusNotifierHostUnregistered")));
    }

    bool hostRegistered() const { return m_hostRegistered; }
    int protocolVersion() const { return 0; }

    QDBusConnection bus;

private:
    bool m_hostRegistered;
};

} // namespace quillstead::test
