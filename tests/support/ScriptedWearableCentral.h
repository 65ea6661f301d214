/*
 * Stands in for a Bluetooth stack by logging the requests made to it in public lists and counters,
 * then emitting the signals a device would cause. Connects, discovery, reads and subscription
 * changes reply through later(), so a test must run the event loop before those signals arrive.
 * Scans, stops and cancels get no reply of their own; the test follows up with calls such as
 * appear() or drop(), which emit before they return. Both paths share the public gatt and values
 * tables, which a test may edit between steps.
 */
#pragma once

#include "core/Services/Dictation/OmiDeviceProtocol.h"
#include "platform/Bluetooth/WearableCentral.h"

#include <QMetaObject>

#include <map>
#include <utility>
#include <vector>

namespace quillstead::test {

// A Bluetooth LE central with one scripted wearable behind it. Requests are recorded; the peripheral
// answers discovery, reads and subscriptions from its GATT table on a later event-loop turn, as a real
// stack does. The test moves the radio, makes the device appear, drop, press its button and stream audio.
// No Q_OBJECT: it adds no signals, and the support library links no platform code.
class ScriptedWearableCentral final : public WearableCentral
{
public:
    struct Service
    {
        QUuid uuid;
        std::vector<WearableCharacteristic> characteristics;
    };

    static QUuid batteryService() { return QUuid(QStringLiteral("0000180f-0000-1000-8000-00805f9b34fb")); }

    // The wearable as the application expects it: audio (stream, codec), button (trigger), battery.
    static std::vector<Service> omiLayout()
    {
        // The number beside each characteristic is only passed on in discovery results;
        // readValue() and setNotifyValue() here don't consult it.
        return {
            {OmiGatt::audioService(), {{OmiGatt::audioDataStream(), 0x10}, {OmiGatt::audioCodec(), 0x02}}},
            {OmiGatt::buttonService(), {{OmiGatt::buttonTrigger(), 0x10}}},
            {batteryService(), {{OmiGatt::batteryLevel(), 0x12}}},
        };
    }

    ScriptedWearableCentral()
    {
        peripheral.identifier = QStringLiteral("C0:FF:EE:00:00:01");
        peripheral.name = QStringLiteral("Omi DevKit");
        // One raw byte of value 20, not the text "20". The button and audio stream characteristics
        // get no entry, so reading them yields empty bytes.
        values[OmiGatt::audioCodec()] = QByteArray(1, char(20));
        values[OmiGatt::batteryLevel()] = QByteArray(1, char(87));
    }

    // --- what the radio reports
    RadioState radioState = RadioState::unknown;
    RadioAuthorization radioAuthorization = RadioAuthorization::notDetermined;
    RadioState state() const override { return radioState; }
    RadioAuthorization authorization() const override { return radioAuthorization; }
    // Both fields are set before the signal, so a slot that calls state() or authorization() sees
    // the new pair. Assigning the fields directly changes the answers without emitting anything.
    void setRadio(RadioState state, RadioAuthorization authorization)
    {
        radioState = state;
        radioAuthorization = authorization;
        Q_EMIT stateUpdated();
    }

    // --- the device
    WearablePeripheral peripheral;
    std::vector<Service> gatt = omiLayout();
    // Keyed by characteristic alone: the service named in a read is echoed back but plays no part
    // in the lookup.
    std::map<QUuid, QByteArray> values; // what reads answer
    bool knownToSystem = true;          // retrievePeripherals finds it
    bool answersConnect = true;         // a connect request completes

    // --- what was asked
    std::vector<QUuid> scans;
    int stopScans = 0;
    std::vector<QString> retrieved;
    std::vector<WearablePeripheral> connects;
    std::vector<WearablePeripheral> cancels;
    int serviceDiscoveries = 0;
    std::vector<QUuid> characteristicDiscoveries;
    std::vector<QUuid> reads;
    std::vector<std::pair<QUuid, bool>> subscriptions;

    void scanForPeripherals(const QUuid &service) override { scans.push_back(service); }
    void stopScan() override { ++stopScans; }
    QList<WearablePeripheral> retrievePeripherals(const QString &identifier) override
    {
        retrieved.push_back(identifier);
        if (knownToSystem && identifier == peripheral.identifier)
            return {peripheral};
        return {};
    }
    // The peripheral is captured by value because the reply runs after this call has returned.
    // With answersConnect false the request is still recorded and stays pending until the test
    // calls something like failConnect().
    void connectPeripheral(const WearablePeripheral &p) override
    {
        connects.push_back(p);
        if (answersConnect)
            later([this, p] { Q_EMIT connected(p); });
    }
    // Emits no disconnected signal; a test that needs one calls drop().
    void cancelPeripheralConnection(const WearablePeripheral &p) override { cancels.push_back(p); }
    void discoverServices() override
    {
        ++serviceDiscoveries;
        later([this] {
            QList<QUuid> uuids;
            for (const Service &s : gatt)
                uuids.append(s.uuid);
            Q_EMIT servicesDiscovered(uuids, std::nullopt);
        });
    }
    void discoverCharacteristics(const QUuid &service) override
    {
        characteristicDiscoveries.push_back(service);
        // The table is searched when the reply runs, so edits to gatt after the request still
        // count. An unknown service yields an empty list and no error.
        later([this, service] {
            QList<WearableCharacteristic> found;
            for (const Service &s : gatt)
                if (s.uuid == service)
                    found = QList<WearableCharacteristic>(s.characteristics.begin(), s.characteristics.end());
            Q_EMIT characteristicsDiscovered(service, found, std::nullopt);
        });
    }
    void readValue(const QUuid &service, const QUuid &characteristic) override
    {
        reads.push_back(characteristic);
        later([this, service, characteristic] {
            const auto it = values.find(characteristic);
            Q_EMIT valueUpdated(service, characteristic, it == values.end() ? QByteArray() : it->second, std::nullopt);
        });
    }
    // Confirms any characteristic, even one absent from gatt.
    void setNotifyValue(bool enabled, const QUuid &, const QUuid &characteristic) override
    {
        subscriptions.emplace_back(characteristic, enabled);
        later([this, characteristic, enabled] {
            Q_EMIT notificationStateUpdated(characteristic, enabled, std::nullopt);
        });
    }

    // --- the test's moves; each delivers at once
    void appear(int rssi = -60) { Q_EMIT discovered(peripheral, rssi); }
    void failConnect(const std::optional<QString> &error) { Q_EMIT failedToConnect(peripheral, error); }
    void drop(const std::optional<QString> &error = std::nullopt) { Q_EMIT disconnected(peripheral, error); }
    // Delivers whether or not the characteristic was subscribed to; one outside gatt is reported
    // with no service.
    void notify(const QUuid &characteristic, const QByteArray &bytes)
    {
        Q_EMIT valueUpdated(serviceOf(characteristic), characteristic, bytes, std::nullopt);
    }
    void pressButton(quint8 byte) { notify(OmiGatt::buttonTrigger(), QByteArray(1, char(byte))); }
    void sendAudio(const QByteArray &bytes) { notify(OmiGatt::audioDataStream(), bytes); }

    // Searches the whole history: an enable followed by a disable still returns true.
    bool subscribedTo(const QUuid &characteristic) const
    {
        for (const auto &[uuid, enabled] : subscriptions)
            if (uuid == characteristic && enabled)
                return true;
        return false;
    }

private:
    std::optional<QUuid> serviceOf(const QUuid &characteristic) const
    {
        for (const Service &s : gatt)
            for (const WearableCharacteristic &c : s.characteristics)
                if (c.uuid == characteristic)
                    return s.uuid;
        return std::nullopt;
    }
    // Queued calls run in the order they were posted, and Qt drops those still pending when this
    // object is destroyed, so capturing this is sound.
    template <typename F>
    void later(F &&f)
    {
        QMetaObject::invokeMethod(this, std::forward<F>(f), Qt::QueuedConnection);
    }
};

} // namespace quillstead::test
