#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace quillstead {

// The radio as a Bluetooth LE central sees it. The numbers are what log lines print.
enum class RadioState : int {
    unknown = 0, // not reported yet: a central that was just made says this until its first update
    resetting = 1,
    unsupported = 2, // no adapter, or no Bluetooth service on the system
    unauthorized = 3,
    poweredOff = 4,
    poweredOn = 5,
};

// Whether this application may use the radio. Linux asks no permission: a reachable Bluetooth service
// is allowedAlways, one that refuses us (a D-Bus AccessDenied) is denied.
enum class RadioAuthorization : int {
    notDetermined = 0,
    restricted = 1,
    denied = 2,
    allowedAlways = 3,
};

// A remote device as the central names it. BlueZ names devices by address: `identifier` is the address
// text ("C0:FF:EE:00:00:01").
struct WearablePeripheral
{
    QString identifier;
    std::optional<QString> name;

    bool operator==(const WearablePeripheral &) const = default;
};

struct WearableCharacteristic
{
    QUuid uuid;
    quint32 properties = 0; // the GATT property bits (0x02 read, 0x10 notify, ...)

    bool operator==(const WearableCharacteristic &) const = default;
};

namespace WearablePeripheralId {
// A Bluetooth address in text form, not all zeros.
bool isValid(const QString &identifier);
} // namespace WearablePeripheralId

// One Bluetooth LE central for one connected peripheral at a time: scanning, connecting, GATT discovery,
// reads and subscriptions. Every request answers through a signal, on the thread the central lives on
// (the main thread); errors come as a text beside the value and never throw. Nothing is opened on the
// system until the object is made, so its owner makes it only when the radio is wanted.
class WearableCentral : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual RadioState state() const = 0;
    virtual RadioAuthorization authorization() const = 0;

    // Reports each peripheral that advertises `service` once per scan.
    virtual void scanForPeripherals(const QUuid &service) = 0;
    virtual void stopScan() = 0;
    // The peripherals the system already knows with that identifier (BlueZ: a Device1 of that address).
    virtual QList<WearablePeripheral> retrievePeripherals(const QString &identifier) = 0;
    // No time limit: a device out of range stays pending.
    virtual void connectPeripheral(const WearablePeripheral &peripheral) = 0;
    virtual void cancelPeripheralConnection(const WearablePeripheral &peripheral) = 0;

    // On the connected peripheral.
    virtual void discoverServices() = 0;
    virtual void discoverCharacteristics(const QUuid &service) = 0;
    virtual void readValue(const QUuid &service, const QUuid &characteristic) = 0;
    virtual void setNotifyValue(bool enabled, const QUuid &service, const QUuid &characteristic) = 0;

    // The default central: Qt Bluetooth over BlueZ, from the Bluetooth module (modules/bluetooth);
    // without the module, one that reports the radio unsupported.
    static std::unique_ptr<WearableCentral> create();

Q_SIGNALS:
    void stateUpdated();
    void discovered(const quillstead::WearablePeripheral &peripheral, int rssi);
    void connected(const quillstead::WearablePeripheral &peripheral);
    void failedToConnect(const quillstead::WearablePeripheral &peripheral, const std::optional<QString> &error);
    void disconnected(const quillstead::WearablePeripheral &peripheral, const std::optional<QString> &error);
    void servicesDiscovered(const QList<QUuid> &services, const std::optional<QString> &error);
    void characteristicsDiscovered(const QUuid &service,
                                   const QList<quillstead::WearableCharacteristic> &characteristics,
                                   const std::optional<QString> &error);
    void notificationStateUpdated(const QUuid &characteristic, bool notifying, const std::optional<QString> &error);
    // A read's answer or a notification. `service` is absent when it is gone; `value` absent when none came.
    void valueUpdated(const std::optional<QUuid> &service, const QUuid &characteristic,
                      const std::optional<QByteArray> &value, const std::optional<QString> &error);
};

// What the radio state is from what the system answered: whether an adapter exists, whether it is powered,
// and the D-Bus error name of asking BlueZ for its objects (empty when it answered).
namespace RadioStateRules {
struct Reading
{
    RadioState state = RadioState::unknown;
    RadioAuthorization authorization = RadioAuthorization::notDetermined;
};
Reading fromSystem(bool hasAdapter, bool poweredOn, const QString &bluezErrorName);
} // namespace RadioStateRules

} // namespace quillstead
