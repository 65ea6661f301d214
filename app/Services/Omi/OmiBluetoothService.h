#pragma once

#include "app/Services/Omi/OmiRadioPolicy.h"
#include "core/Services/Dictation/OmiDeviceProtocol.h"
#include "platform/Bluetooth/WearableCentral.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quillstead {

class CancellationSource;
class Clock;
class Defaults;

// The connection state shown to the user.
struct OmiConnectionState
{
    enum class Case { connecting, connected, failed, poweredOff, unauthorized, scanning, idle, disconnected };
    Case kind = Case::idle;
    QString text; // the device name of connecting and connected, the message of failed

    static OmiConnectionState connecting(const QString &name) { return {Case::connecting, name}; }
    static OmiConnectionState connected(const QString &name) { return {Case::connected, name}; }
    static OmiConnectionState failed(const QString &message) { return {Case::failed, message}; }
    static OmiConnectionState of(Case kind) { return {kind, QString()}; }
    bool is(Case c) const { return kind == c; }
    bool operator==(const OmiConnectionState &) const = default;
};

// The wearable microphone's single Bluetooth central: when the radio is brought up at all, scanning,
// connecting, the pairing kept across launches, reconnecting after a drop (one retry 3 s after each
// failure, no backoff), the battery read every 2 s while connected, forgetting the device, and the
// device protocol once connected (discovery, subscriptions, codec, button, battery, audio packets).
// No central exists until a user asks to pair or a pairing is stored. Main thread.
class OmiBluetoothService : public QObject
{
    Q_OBJECT
public:
    using CentralFactory = std::function<std::unique_ptr<WearableCentral>()>;

    // Defined in the source file: an inline QString is initialised at start by every file that includes this.
    static const QString pairedIdentifierKey;
    static const QString pairedNameKey;
    // Shown for a peripheral without a name.
    static const QString fallbackName;
    static const QString unsupportedMessage;
    static const QString connectFailedMessage;
    static constexpr int reconnectDelayMs = 3000;
    static constexpr int keepaliveIntervalMs = 2000;

    // Each publishes the stored name and makes no central. The first follows the shared defaults and clock
    // in force at each use and makes the Qt Bluetooth central.
    explicit OmiBluetoothService(QObject *parent = nullptr);
    OmiBluetoothService(Defaults &defaults, Clock &clock, CentralFactory makeCentral, QObject *parent = nullptr);
    ~OmiBluetoothService() override;

    // The process's service unless a test installed another (SharedInstance<OmiBluetoothService>).
    static OmiBluetoothService &shared();

    const OmiConnectionState &state() const { return m_state; }
    std::optional<int> batteryLevel() const { return m_batteryLevel; }
    OmiAudioCodec audioCodec() const { return m_audioCodec; }
    std::optional<QString> pairedDeviceName() const { return m_pairedDeviceName; }
    quint64 audioFrameCount() const { return m_audioFrameCount; }
    bool hasCentral() const { return static_cast<bool>(m_central); }
    bool pendingScan() const { return m_pendingScan; }

    // Pairing: brings the radio up and scans, or waits for its first state report.
    void startScan();
    void stopScan();
    // Reconnects the paired device, or forgets it when the system no longer knows it.
    void reconnect();
    void unpair();

    // Value reports of the connected device, as the central delivers them (the audio path's entry).
    void handleValue(const std::optional<QUuid> &service, const QUuid &characteristic,
                     const std::optional<QByteArray> &value, const std::optional<QString> &error);

Q_SIGNALS:
    void stateChanged();
    void batteryLevelChanged();
    void audioCodecChanged();
    void pairedDeviceNameChanged();
    // One per audio notification, the bytes unchanged; connect directly to run inside the send.
    void audioFrame(const QByteArray &bytes);
    void buttonEvent(quillstead::OmiButtonEvent event);

private:
    WearableCentral *activateRadio(OmiRadioPolicy::Intent intent);
    bool hasStoredPairing() const;
    void beginScan();
    void connectPeripheral(const WearablePeripheral &peripheral);
    void persistPairing(const WearablePeripheral &peripheral);
    void scheduleReconnect();
    void startKeepalive();
    void stopKeepalive();
    void apply(OmiRadioPolicy::Reaction reaction);

    void onStateUpdated();
    void onDiscovered(const WearablePeripheral &peripheral, int rssi);
    void onConnected(const WearablePeripheral &peripheral);
    void onFailedToConnect(const WearablePeripheral &peripheral, const std::optional<QString> &error);
    void onDisconnected(const WearablePeripheral &peripheral, const std::optional<QString> &error);
    void onServicesDiscovered(const QList<QUuid> &services, const std::optional<QString> &error);
    void onCharacteristicsDiscovered(const QUuid &service, const QList<WearableCharacteristic> &characteristics,
                                     const std::optional<QString> &error);
    void onNotificationStateUpdated(const QUuid &characteristic, bool notifying, const std::optional<QString> &error);

    void setState(const OmiConnectionState &state);
    void setBatteryLevel(std::optional<int> level);
    void setAudioCodec(OmiAudioCodec codec);
    void setPairedDeviceName(const std::optional<QString> &name);

    Defaults &defaults() const;
    Clock &clock() const;

    Defaults *m_defaults = nullptr; // none: the shared one
    Clock *m_clock = nullptr;
    CentralFactory m_makeCentral;
    std::unique_ptr<WearableCentral> m_central; // made on first allowed activation, kept for the process
    OmiConnectionState m_state;
    std::optional<int> m_batteryLevel;
    OmiAudioCodec m_audioCodec = OmiAudioCodec::unknown;
    std::optional<QString> m_pairedDeviceName;
    std::optional<WearablePeripheral> m_connectedPeripheral; // a disconnect does not clear it
    bool m_pendingScan = false;
    std::unique_ptr<CancellationSource> m_reconnectTask;
    std::unique_ptr<CancellationSource> m_keepaliveTask;
    std::optional<QUuid> m_batteryService; // where the battery characteristic sits, for the keepalive
    quint64 m_audioFrameCount = 0;
};

} // namespace quillstead
