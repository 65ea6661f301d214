// The Bluetooth module: the wearable central over Qt Bluetooth and BlueZ.

#include "modules/bluetooth/QtWearableCentral.h"

#include "core/Services/Diagnostics/Logger.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothLocalDevice>
#include <QBluetoothUuid>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLowEnergyCharacteristic>
#include <QLowEnergyController>
#include <QLowEnergyDescriptor>
#include <QLowEnergyService>
#include <QTimer>

namespace quillstead {

namespace {

const QString bluezService = QStringLiteral("org.bluez");
const QString objectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString deviceInterface = QStringLiteral("org.bluez.Device1");
constexpr int bluezCallTimeoutMs = 1500;

QDBusMessage managedObjectsCall()
{
    return QDBusMessage::createMethodCall(bluezService, QStringLiteral("/"), objectManager,
                                          QStringLiteral("GetManagedObjects"));
}

// The Device1 objects of a GetManagedObjects answer (a{oa{sa{sv}}}) as address and name.
QList<WearablePeripheral> devicesOf(const QDBusMessage &reply)
{
    QList<WearablePeripheral> devices;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return devices;
    const QDBusArgument objects = reply.arguments().constFirst().value<QDBusArgument>();
    objects.beginMap();
    while (!objects.atEnd()) {
        objects.beginMapEntry();
        QDBusObjectPath path;
        objects >> path;
        objects.beginMap();
        while (!objects.atEnd()) {
            objects.beginMapEntry();
            QString interface;
            QVariantMap properties;
            objects >> interface >> properties;
            objects.endMapEntry();
            if (interface != deviceInterface)
                continue;
            WearablePeripheral device;
            device.identifier = properties.value(QStringLiteral("Address")).toString();
            const QString name = properties.value(QStringLiteral("Name")).toString();
            if (!name.isEmpty())
                device.name = name;
            if (!device.identifier.isEmpty())
                devices.append(device);
        }
        objects.endMap();
        objects.endMapEntry();
    }
    objects.endMap();
    return devices;
}

WearablePeripheral peripheralOf(const QBluetoothDeviceInfo &info)
{
    WearablePeripheral peripheral;
    peripheral.identifier = info.address().toString();
    if (!info.name().isEmpty())
        peripheral.name = info.name();
    return peripheral;
}

} // namespace

QtWearableCentral::QtWearableCentral(QObject *parent)
    : WearableCentral(parent)
    , m_local(new QBluetoothLocalDevice(this))
{
    connect(m_local, &QBluetoothLocalDevice::hostModeStateChanged, this, &QtWearableCentral::probeRadio);
    // Reads unknown until the first answer, as its owner expects of a fresh central.
    QTimer::singleShot(0, this, &QtWearableCentral::probeRadio);
}

QtWearableCentral::~QtWearableCentral()
{
    dropController();
}

void QtWearableCentral::probeRadio()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        m_reading = RadioStateRules::fromSystem(false, false, QStringLiteral("org.freedesktop.DBus.Error.NoServer"));
        Q_EMIT stateUpdated();
        return;
    }
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(managedObjectsCall(), bluezCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QString errorName = call->isError() ? call->error().name() : QString();
        const bool hasAdapter = m_local->isValid();
        const bool powered = hasAdapter && m_local->hostMode() != QBluetoothLocalDevice::HostPoweredOff;
        m_reading = RadioStateRules::fromSystem(hasAdapter, powered, errorName);
        Q_EMIT stateUpdated();
    });
}

void QtWearableCentral::scanForPeripherals(const QUuid &service)
{
    if (!m_agent) {
        m_agent = new QBluetoothDeviceDiscoveryAgent(this);
        m_agent->setLowEnergyDiscoveryTimeout(0); // until stopped
        connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this, &QtWearableCentral::offerDiscovered);
        connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this,
                [this](const QBluetoothDeviceInfo &info, QBluetoothDeviceInfo::Fields) { offerDiscovered(info); });
        connect(m_agent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this,
                [this](QBluetoothDeviceDiscoveryAgent::Error) {
                    qCWarning(Log::omi, "scan: %s", qUtf8Printable(m_agent->errorString()));
                });
    }
    m_scanService = service;
    m_reportedThisScan.clear();
    m_agent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
}

void QtWearableCentral::offerDiscovered(const QBluetoothDeviceInfo &info)
{
    if (!m_agent || !m_agent->isActive())
        return;
    if (!info.serviceUuids().contains(QBluetoothUuid(m_scanService)))
        return;
    const QString address = info.address().toString();
    m_seen.insert(address, info);
    if (m_reportedThisScan.contains(address))
        return;
    m_reportedThisScan.insert(address);
    Q_EMIT discovered(peripheralOf(info), int(info.rssi()));
}

void QtWearableCentral::stopScan()
{
    if (m_agent && m_agent->isActive())
        m_agent->stop();
}

QList<WearablePeripheral> QtWearableCentral::retrievePeripherals(const QString &identifier)
{
    // BlueZ answers from memory; the call is bounded so a wedged daemon cannot hold the caller long.
    const QDBusMessage reply
        = QDBusConnection::systemBus().call(managedObjectsCall(), QDBus::Block, bluezCallTimeoutMs);
    QList<WearablePeripheral> matching;
    for (const WearablePeripheral &device : devicesOf(reply)) {
        if (device.identifier.compare(identifier, Qt::CaseInsensitive) == 0)
            matching.append(device);
    }
    return matching;
}

void QtWearableCentral::connectPeripheral(const WearablePeripheral &peripheral)
{
    dropController();
    QBluetoothDeviceInfo info = m_seen.value(peripheral.identifier);
    if (!info.isValid()) {
        info = QBluetoothDeviceInfo(QBluetoothAddress(peripheral.identifier), peripheral.name.value_or(QString()), 0);
        info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    }
    m_peripheral = peripheral;
    m_linkUp = false;
    m_lastError.reset();
    QLowEnergyController *controller = QLowEnergyController::createCentral(info, this);
    m_controller = controller;
    connect(controller, &QLowEnergyController::connected, this, [this] {
        m_linkUp = true;
        Q_EMIT connected(m_peripheral);
    });
    connect(controller, &QLowEnergyController::errorOccurred, this, [this, controller](QLowEnergyController::Error) {
        m_lastError = controller->errorString();
        if (!m_linkUp && controller->state() == QLowEnergyController::UnconnectedState)
            Q_EMIT failedToConnect(m_peripheral, m_lastError);
    });
    connect(controller, &QLowEnergyController::disconnected, this, [this] {
        if (!m_linkUp)
            return;
        m_linkUp = false;
        Q_EMIT disconnected(m_peripheral, m_lastError);
    });
    connect(controller, &QLowEnergyController::discoveryFinished, this, [this, controller] {
        QList<QUuid> services;
        for (const QBluetoothUuid &uuid : controller->services())
            services.append(uuid);
        Q_EMIT servicesDiscovered(services, std::nullopt);
    });
    controller->connectToDevice();
}

void QtWearableCentral::cancelPeripheralConnection(const WearablePeripheral &peripheral)
{
    if (m_controller && peripheral.identifier == m_peripheral.identifier)
        m_controller->disconnectFromDevice();
}

void QtWearableCentral::dropController()
{
    for (QLowEnergyService *service : std::as_const(m_services))
        m_pending.remove(service);
    m_services.clear();
    if (m_controller) {
        m_controller->disconnect(this);
        m_controller->disconnectFromDevice();
        m_controller->deleteLater();
    }
    m_controller.clear();
}

void QtWearableCentral::discoverServices()
{
    if (m_controller)
        m_controller->discoverServices();
}

QLowEnergyService *QtWearableCentral::serviceObject(const QUuid &service) const
{
    return m_services.value(service, nullptr);
}

void QtWearableCentral::discoverCharacteristics(const QUuid &serviceUuid)
{
    if (!m_controller)
        return;
    QLowEnergyService *service = serviceObject(serviceUuid);
    if (!service) {
        service = m_controller->createServiceObject(QBluetoothUuid(serviceUuid), m_controller);
        if (!service) {
            Q_EMIT characteristicsDiscovered(serviceUuid, {}, QStringLiteral("service not offered by the device"));
            return;
        }
        m_services.insert(serviceUuid, service);
        connect(service, &QLowEnergyService::stateChanged, this,
                [this, service, serviceUuid](QLowEnergyService::ServiceState state) {
                    if (state != QLowEnergyService::RemoteServiceDiscovered)
                        return;
                    QList<WearableCharacteristic> characteristics;
                    for (const QLowEnergyCharacteristic &c : service->characteristics())
                        characteristics.append({c.uuid(), quint32(c.properties().toInt())});
                    Q_EMIT characteristicsDiscovered(serviceUuid, characteristics, std::nullopt);
                });
        const auto value = [this, serviceUuid](const QLowEnergyCharacteristic &c, const QByteArray &bytes) {
            Q_EMIT valueUpdated(serviceUuid, c.uuid(), bytes, std::nullopt);
        };
        connect(service, &QLowEnergyService::characteristicChanged, this, value);
        connect(service, &QLowEnergyService::characteristicRead, this,
                [this, value, service](const QLowEnergyCharacteristic &c, const QByteArray &bytes) {
                    auto &reads = m_pending[service].reads;
                    if (!reads.empty())
                        reads.pop_front();
                    value(c, bytes);
                });
        connect(service, &QLowEnergyService::descriptorWritten, this,
                [this, service](const QLowEnergyDescriptor &, const QByteArray &bytes) {
                    auto &subscriptions = m_pending[service].subscriptions;
                    if (subscriptions.empty())
                        return;
                    const QUuid characteristic = subscriptions.front().first;
                    subscriptions.pop_front();
                    Q_EMIT notificationStateUpdated(characteristic, bytes != QByteArray(2, '\0'), std::nullopt);
                });
        connect(service, &QLowEnergyService::errorOccurred, this,
                [this, service, serviceUuid](QLowEnergyService::ServiceError error) {
                    PendingRequests &pending = m_pending[service];
                    const QString text = QStringLiteral("GATT error %1").arg(int(error));
                    if (error == QLowEnergyService::CharacteristicReadError && !pending.reads.empty()) {
                        const QUuid characteristic = pending.reads.front();
                        pending.reads.pop_front();
                        Q_EMIT valueUpdated(serviceUuid, characteristic, std::nullopt, text);
                    } else if (error == QLowEnergyService::DescriptorWriteError && !pending.subscriptions.empty()) {
                        const QUuid characteristic = pending.subscriptions.front().first;
                        pending.subscriptions.pop_front();
                        Q_EMIT notificationStateUpdated(characteristic, false, text);
                    } else if (service->state() != QLowEnergyService::RemoteServiceDiscovered) {
                        Q_EMIT characteristicsDiscovered(serviceUuid, {}, text);
                    }
                });
    }
    service->discoverDetails();
}

void QtWearableCentral::readValue(const QUuid &serviceUuid, const QUuid &characteristic)
{
    QLowEnergyService *service = serviceObject(serviceUuid);
    const QLowEnergyCharacteristic c
        = service ? service->characteristic(QBluetoothUuid(characteristic)) : QLowEnergyCharacteristic();
    if (!c.isValid()) {
        Q_EMIT valueUpdated(serviceUuid, characteristic, std::nullopt, QStringLiteral("unknown characteristic"));
        return;
    }
    m_pending[service].reads.push_back(characteristic);
    service->readCharacteristic(c);
}

void QtWearableCentral::setNotifyValue(bool enabled, const QUuid &serviceUuid, const QUuid &characteristic)
{
    QLowEnergyService *service = serviceObject(serviceUuid);
    const QLowEnergyCharacteristic c
        = service ? service->characteristic(QBluetoothUuid(characteristic)) : QLowEnergyCharacteristic();
    const QLowEnergyDescriptor configuration
        = c.isValid() ? c.clientCharacteristicConfiguration() : QLowEnergyDescriptor();
    if (!configuration.isValid()) {
        Q_EMIT notificationStateUpdated(characteristic, false, QStringLiteral("no client configuration descriptor"));
        return;
    }
    m_pending[service].subscriptions.push_back({characteristic, enabled});
    service->writeDescriptor(configuration,
                             enabled ? QLowEnergyCharacteristic::CCCDEnableNotification
                                     : QLowEnergyCharacteristic::CCCDDisable);
}

} // namespace quillstead

extern "C" Q_DECL_EXPORT quillstead::WearableCentral *quillstead_bluetooth_central()
{
    return new quillstead::QtWearableCentral();
}
