#pragma once

#include "platform/Bluetooth/WearableCentral.h"

#include <QBluetoothDeviceInfo>
#include <QHash>
#include <QPointer>
#include <QSet>

#include <deque>
#include <memory>
#include <utility>

class QBluetoothDeviceDiscoveryAgent;
class QBluetoothLocalDevice;
class QLowEnergyController;
class QLowEnergyService;

namespace quillstead {

// The central over Qt Bluetooth and BlueZ. The radio state comes from the local adapter and from asking
// BlueZ for its objects on the system bus (no adapter or no BlueZ: unsupported; AccessDenied:
// unauthorized); it reads unknown until that first answer. "Known to the system" is a BlueZ Device1 with
// the address. One controller at a time, for the peripheral last asked to connect.
class QtWearableCentral final : public WearableCentral
{
    Q_OBJECT
public:
    explicit QtWearableCentral(QObject *parent = nullptr);
    ~QtWearableCentral() override;

    RadioState state() const override { return m_reading.state; }
    RadioAuthorization authorization() const override { return m_reading.authorization; }
    void scanForPeripherals(const QUuid &service) override;
    void stopScan() override;
    QList<WearablePeripheral> retrievePeripherals(const QString &identifier) override;
    void connectPeripheral(const WearablePeripheral &peripheral) override;
    void cancelPeripheralConnection(const WearablePeripheral &peripheral) override;
    void discoverServices() override;
    void discoverCharacteristics(const QUuid &service) override;
    void readValue(const QUuid &service, const QUuid &characteristic) override;
    void setNotifyValue(bool enabled, const QUuid &service, const QUuid &characteristic) override;

private:
    void probeRadio();
    void offerDiscovered(const QBluetoothDeviceInfo &info);
    void dropController();
    QLowEnergyService *serviceObject(const QUuid &service) const;

    RadioStateRules::Reading m_reading;
    QBluetoothLocalDevice *m_local = nullptr;          // parent: this
    QBluetoothDeviceDiscoveryAgent *m_agent = nullptr; // parent: this; made on the first scan
    QUuid m_scanService;
    QSet<QString> m_reportedThisScan;
    QHash<QString, QBluetoothDeviceInfo> m_seen; // by address, from discovery
    QPointer<QLowEnergyController> m_controller;
    WearablePeripheral m_peripheral;
    bool m_linkUp = false;
    std::optional<QString> m_lastError;
    QHash<QUuid, QLowEnergyService *> m_services; // children of the controller
    // Requests of one remote service waiting for their answers, in the order BlueZ serialises them.
    struct PendingRequests
    {
        std::deque<QUuid> reads;
        std::deque<std::pair<QUuid, bool>> subscriptions; // characteristic, enabling
    };
    QHash<const QLowEnergyService *, PendingRequests> m_pending;
};

} // namespace quillstead
