/*
 * Runs the link to one wearable through a Bluetooth central that is made on demand, with the
 * central's signals driving each step. A user's scan ends at the first discovered peripheral: it
 * is connected, its pairing is stored, and its services and then their characteristics are
 * discovered. After that, values arrive in handleValue() and leave as Qt signals. A stored pairing
 * skips the scan and goes through reconnect(), which is also where the delayed retry and a radio
 * that comes on lead. Radio state reports are turned into a reaction by OmiRadioPolicy and carried
 * out by apply(), with m_pendingScan and m_connectedPeripheral deciding between scanning,
 * reconnecting and leaving things alone.
 */
#include "app/Services/Omi/OmiBluetoothService.h"

#include "core/Services/Async/Async.h"
#include "core/Services/Async/Cancellation.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <utility>

namespace quillstead {

// The settings keys of the pairing. With other values, a pairing stored by an earlier launch would
// no longer be found.
const QString OmiBluetoothService::pairedIdentifierKey = QStringLiteral("Quillstead.omi.pairedPeripheralUUID");
const QString OmiBluetoothService::pairedNameKey = QStringLiteral("Quillstead.omi.pairedPeripheralName");
const QString OmiBluetoothService::fallbackName = QStringLiteral("Omi");
const QString OmiBluetoothService::unsupportedMessage = QStringLiteral("Bluetooth not supported on this computer");
const QString OmiBluetoothService::connectFailedMessage = QStringLiteral("Connect failed");

namespace {

// Only an absent name gives the fallback; a name that is present but empty is returned as it is.
QString displayName(const WearablePeripheral &peripheral)
{
    return peripheral.name.value_or(OmiBluetoothService::fallbackName);
}

QString uuidText(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces);
}

// Timer tasks hold the service weakly and end at once when cancelled.
QCoro::Task<void> reconnectLater(QPointer<OmiBluetoothService> service, Clock *clock, CancellationToken token)
{
    // The parameters are held by value because the coroutine frame outlives the call that started
    // it. The clock is a plain pointer, so it has to last until the sleep ends.
    const bool slept = co_await clock->sleep(std::chrono::milliseconds(OmiBluetoothService::reconnectDelayMs), token);
    // A sleep can finish and the token still be cancelled before the task resumes, so both are
    // checked, and the weak pointer last, before it is used.
    if (!slept || token.isCancelled() || !service)
        co_return;
    service->reconnect();
}

QCoro::Task<void> keepBatteryRead(QPointer<OmiBluetoothService> service, Clock *clock, CancellationToken token,
                                  std::function<void()> readBattery)
{
    // The sleep comes first, so the first read here is 2 s after the start; the immediate one is
    // made in onCharacteristicsDiscovered(). The loop ends only by cancellation, a failed sleep or
    // the service's end.
    while (true) {
        const bool slept
            = co_await clock->sleep(std::chrono::milliseconds(OmiBluetoothService::keepaliveIntervalMs), token);
        if (!slept || token.isCancelled() || !service)
            co_return;
        readBattery();
    }
}

} // namespace

// Leaves m_defaults and m_clock null, which makes the accessors look up the shared objects at each
// call. The stored name is set without a signal, as nothing can be connected yet.
OmiBluetoothService::OmiBluetoothService(QObject *parent)
    : QObject(parent)
    , m_makeCentral(&WearableCentral::create)
    , m_pairedDeviceName(Defaults::shared().string(pairedNameKey))
{
}

// Keeps pointers to both references, so the defaults and the clock must outlive the service.
OmiBluetoothService::OmiBluetoothService(Defaults &defaults, Clock &clock, CentralFactory makeCentral, QObject *parent)
    : QObject(parent)
    , m_defaults(&defaults)
    , m_clock(&clock)
    , m_makeCentral(std::move(makeCentral))
    , m_pairedDeviceName(defaults.string(pairedNameKey))
{
}

// Defined here because the unique_ptr members need the full CancellationSource type to delete it,
// and the header only declares it. Cancelling wakes the tasks still asleep, which would otherwise
// wait out their delay.
OmiBluetoothService::~OmiBluetoothService()
{
    if (m_reconnectTask)
        m_reconnectTask->cancel();
    if (m_keepaliveTask)
        m_keepaliveTask->cancel();
}

OmiBluetoothService &OmiBluetoothService::shared()
{
    return SharedInstance<OmiBluetoothService>::get();
}

Defaults &OmiBluetoothService::defaults() const
{
    return m_defaults ? *m_defaults : Defaults::shared();
}

Clock &OmiBluetoothService::clock() const
{
    return m_clock ? *m_clock : Clock::shared();
}

// A stored identifier that is malformed counts as no pairing, so it cannot bring the radio up.
bool OmiBluetoothService::hasStoredPairing() const
{
    const std::optional<QString> identifier = defaults().string(pairedIdentifierKey);
    return identifier && WearablePeripheralId::isValid(*identifier);
}

WearableCentral *OmiBluetoothService::activateRadio(OmiRadioPolicy::Intent intent)
{
    // Once a central exists the policy is not asked again: after a user's scan, a reconnect uses
    // the same central whatever is stored.
    if (m_central)
        return m_central.get();
    if (!OmiRadioPolicy::shouldActivate(intent, hasStoredPairing())) {
        qCInfo(Log::omi, "radio: activation declined for intent %s", OmiRadioPolicy::name(intent));
        return nullptr;
    }
    qCInfo(Log::omi, "radio: activating Bluetooth for intent %s", OmiRadioPolicy::name(intent));
    m_central = m_makeCentral ? m_makeCentral() : nullptr;
    // Since m_central stays null when the factory yields nothing, the next call tries again.
    if (!m_central)
        return nullptr;
    WearableCentral *central = m_central.get();
    // The connections are made right after creation and once per central. A second round would run
    // each handler twice per signal.
    connect(central, &WearableCentral::stateUpdated, this, &OmiBluetoothService::onStateUpdated);
    connect(central, &WearableCentral::discovered, this, &OmiBluetoothService::onDiscovered);
    connect(central, &WearableCentral::connected, this, &OmiBluetoothService::onConnected);
    connect(central, &WearableCentral::failedToConnect, this, &OmiBluetoothService::onFailedToConnect);
    connect(central, &WearableCentral::disconnected, this, &OmiBluetoothService::onDisconnected);
    connect(central, &WearableCentral::servicesDiscovered, this, &OmiBluetoothService::onServicesDiscovered);
    connect(central, &WearableCentral::characteristicsDiscovered, this,
            &OmiBluetoothService::onCharacteristicsDiscovered);
    connect(central, &WearableCentral::notificationStateUpdated, this,
            &OmiBluetoothService::onNotificationStateUpdated);
    connect(central, &WearableCentral::valueUpdated, this, &OmiBluetoothService::handleValue);
    return central;
}

void OmiBluetoothService::startScan()
{
    WearableCentral *central = activateRadio(OmiRadioPolicy::Intent::userPairing);
    if (!central)
        return;
    // A new central may not know its state yet. In that case the request is remembered and shown
    // as scanning, and the first powered-on report starts the real scan through apply(). When the
    // radio is unusable the request is dropped and the shown state stays as it was.
    switch (central->state()) {
    case RadioState::unknown:
    case RadioState::resetting:
        m_pendingScan = true;
        setState(OmiConnectionState::of(OmiConnectionState::Case::scanning));
        qCInfo(Log::omi, "startScan: deferred until Bluetooth reports state");
        break;
    case RadioState::poweredOn:
        beginScan();
        break;
    case RadioState::unsupported:
    case RadioState::unauthorized:
    case RadioState::poweredOff:
        m_pendingScan = false;
        qCInfo(Log::omi, "startScan: bluetooth not usable (%d)", int(central->state()));
        break;
    }
}

void OmiBluetoothService::beginScan()
{
    // Cleared before scanning, so that a later powered-on report does not start the scan a second
    // time.
    m_pendingScan = false;
    qCInfo(Log::omi, "startScan: scanning for Omi audio service");
    setState(OmiConnectionState::of(OmiConnectionState::Case::scanning));
    if (m_central)
        m_central->scanForPeripherals(OmiGatt::audioService());
}

void OmiBluetoothService::stopScan()
{
    m_pendingScan = false;
    if (m_central)
        m_central->stopScan();
    // Only a scanning state falls back to idle; a stop during connecting or connected must not
    // hide that state.
    if (m_state.is(OmiConnectionState::Case::scanning))
        setState(OmiConnectionState::of(OmiConnectionState::Case::idle));
}

void OmiBluetoothService::reconnect()
{
    // The identifier is checked before the radio is touched, so without a pairing this returns
    // with no central made.
    const std::optional<QString> identifier = defaults().string(pairedIdentifierKey);
    if (!identifier || !WearablePeripheralId::isValid(*identifier)) {
        qCInfo(Log::omi, "reconnect: no paired peripheral");
        return;
    }
    WearableCentral *central = activateRadio(OmiRadioPolicy::Intent::reconnect);
    if (!central)
        return;
    // The next powered-on report's becameReady asks again while no peripheral is held.
    if (central->state() != RadioState::poweredOn)
        return;
    // An empty answer erases the pairing below, which is why the question is put only while the
    // radio is on.
    const QList<WearablePeripheral> known = central->retrievePeripherals(*identifier);
    if (known.isEmpty()) {
        qCInfo(Log::omi, "reconnect: paired peripheral unknown to BlueZ; clearing");
        unpair();
        return;
    }
    qCInfo(Log::omi, "reconnect: connecting to %s", qUtf8Printable(known.front().identifier));
    connectPeripheral(known.front());
}

// Drops the link and everything known about the device, but keeps the central for a later scan. If
// the dropped link is then reported to onDisconnected(), the retry scheduled there finds no
// identifier and ends without connecting.
void OmiBluetoothService::unpair()
{
    m_pendingScan = false;
    // Has to come before the reset below, as the peripheral is needed to cancel its connection.
    if (m_connectedPeripheral && m_central)
        m_central->cancelPeripheralConnection(*m_connectedPeripheral);
    m_connectedPeripheral.reset();
    // The stored keys go before the signals are emitted, so a directly connected slot already
    // finds the pairing gone.
    defaults().remove(pairedIdentifierKey);
    defaults().remove(pairedNameKey);
    setPairedDeviceName(std::nullopt);
    setBatteryLevel(std::nullopt);
    setAudioCodec(OmiAudioCodec::unknown);
    setState(OmiConnectionState::of(OmiConnectionState::Case::idle));
}

void OmiBluetoothService::connectPeripheral(const WearablePeripheral &peripheral)
{
    // Ending the scan first keeps further discoveries from replacing the chosen peripheral. Coming
    // from a scan, listeners see scanning, idle and then connecting.
    stopScan();
    // A waiting retry would start a second connection attempt on top of this one. When the call
    // comes from the retry itself, its task is already past its checks and is not disturbed.
    if (m_reconnectTask) {
        m_reconnectTask->cancel();
        m_reconnectTask.reset();
    }
    // Held from the attempt on, not just once connected, so a powered-on report in between does
    // not call reconnect().
    m_connectedPeripheral = peripheral;
    setState(OmiConnectionState::connecting(displayName(peripheral)));
    if (m_central)
        m_central->connectPeripheral(peripheral);
}

void OmiBluetoothService::persistPairing(const WearablePeripheral &peripheral)
{
    defaults().set(pairedIdentifierKey, peripheral.identifier);
    // A nameless peripheral leaves the earlier name in place.
    if (peripheral.name) {
        defaults().set(pairedNameKey, *peripheral.name);
        setPairedDeviceName(peripheral.name);
    }
}

void OmiBluetoothService::scheduleReconnect()
{
    // At most one retry waits at a time. With a drop at 0 ms and another failure at 1000 ms, the
    // first retry, due at 3000 ms, is cancelled and one runs at 4000 ms.
    if (m_reconnectTask)
        m_reconnectTask->cancel();
    m_reconnectTask = std::make_unique<CancellationSource>();
    // The retry takes the stored identifier through reconnect(), not m_connectedPeripheral, so it
    // reaches the last device that did connect.
    detach(reconnectLater(QPointer(this), &clock(), m_reconnectTask->token()), "OmiBluetooth.reconnect");
}

void OmiBluetoothService::startKeepalive()
{
    // Discovery runs again after each connection, so an earlier loop is ended first; otherwise two
    // loops would read the battery side by side.
    if (m_keepaliveTask)
        m_keepaliveTask->cancel();
    m_keepaliveTask = std::make_unique<CancellationSource>();
    const QPointer<OmiBluetoothService> self(this);
    // The members are looked up at each read instead of being captured, so a read after unpair()
    // or a disconnect finds an empty optional and does nothing.
    auto readBattery = [self] {
        if (self && self->m_central && self->m_connectedPeripheral && self->m_batteryService)
            self->m_central->readValue(*self->m_batteryService, OmiGatt::batteryLevel());
    };
    detach(keepBatteryRead(self, &clock(), m_keepaliveTask->token(), std::move(readBattery)), "OmiBluetooth.keepalive");
}

void OmiBluetoothService::stopKeepalive()
{
    if (m_keepaliveTask) {
        m_keepaliveTask->cancel();
        m_keepaliveTask.reset();
    }
    // The service belongs to the connection that ended; the next discovery sets it again.
    m_batteryService.reset();
}

void OmiBluetoothService::apply(OmiRadioPolicy::Reaction reaction)
{
    using Reaction = OmiRadioPolicy::Reaction;
    using Case = OmiConnectionState::Case;
    switch (reaction) {
    case Reaction::startPendingScan:
        if (m_central)
            beginScan();
        break;
    case Reaction::becameReady:
        // Connecting, connected and scanning are left out, so a repeated powered-on report does
        // not wipe a state in progress. After a failure the state goes from failed to idle, and
        // then to connecting if reconnect() below finds the device.
        if (m_state.is(Case::failed) || m_state.is(Case::poweredOff) || m_state.is(Case::unauthorized)
            || m_state.is(Case::idle) || m_state.is(Case::disconnected))
            setState(OmiConnectionState::of(Case::idle));
        if (!m_connectedPeripheral)
            reconnect();
        break;
    case Reaction::reportPoweredOff:
        // A scan asked for while the radio is off starts when it comes on.
        setState(OmiConnectionState::of(Case::poweredOff));
        break;
    case Reaction::reportUnauthorized:
        m_pendingScan = false;
        setState(OmiConnectionState::of(Case::unauthorized));
        break;
    // The pending scan and the shown state are kept, so once access is granted a powered-on report
    // can still start the scan.
    case Reaction::awaitAuthorization:
        break;
    case Reaction::reportUnsupported:
        m_pendingScan = false;
        setState(OmiConnectionState::failed(unsupportedMessage));
        break;
    case Reaction::ignore:
        break;
    }
}

void OmiBluetoothService::onStateUpdated()
{
    if (!m_central)
        return;
    // The signal carries no values, so state and authorization are read from the central now. The
    // pending flag goes in as well: powered on gives startPendingScan with it and becameReady
    // without it.
    const RadioState state = m_central->state();
    const RadioAuthorization authorization = m_central->authorization();
    qCInfo(Log::omi, "BT: state=%d auth=%d", int(state), int(authorization));
    apply(OmiRadioPolicy::reaction(state, authorization, m_pendingScan));
}

void OmiBluetoothService::onDiscovered(const WearablePeripheral &peripheral, int rssi)
{
    qCInfo(Log::omi, "BT: discovered %s rssi=%d", qUtf8Printable(peripheral.name.value_or(QStringLiteral("(unnamed)"))),
           rssi);
    connectPeripheral(peripheral);
}

void OmiBluetoothService::onConnected(const WearablePeripheral &peripheral)
{
    qCInfo(Log::omi, "BT: connected %s", qUtf8Printable(peripheral.identifier));
    // Stored before the state changes, so a slot reacting to connected already sees the new
    // pairing and name. A peripheral that never connects is not stored.
    persistPairing(peripheral);
    setState(OmiConnectionState::connected(displayName(peripheral)));
    if (m_central)
        m_central->discoverServices();
}

void OmiBluetoothService::onFailedToConnect(const WearablePeripheral &, const std::optional<QString> &error)
{
    qCCritical(Log::omi, "BT: didFailToConnect: %s", qUtf8Printable(error.value_or(QStringLiteral("nil"))));
    setState(OmiConnectionState::failed(error.value_or(connectFailedMessage)));
    scheduleReconnect();
}

void OmiBluetoothService::onDisconnected(const WearablePeripheral &, const std::optional<QString> &error)
{
    qCInfo(Log::omi, "BT: disconnected (%s)", qUtf8Printable(error.value_or(QStringLiteral("nil"))));
    // The battery loop must end before the retry is set up, as its service is valid only for the
    // lost connection.
    stopKeepalive();
    setState(OmiConnectionState::of(OmiConnectionState::Case::disconnected));
    scheduleReconnect();
}

void OmiBluetoothService::onServicesDiscovered(const QList<QUuid> &services, const std::optional<QString> &error)
{
    // An error ends discovery here, with the state still connected and no retry scheduled.
    if (error) {
        qCCritical(Log::omi, "didDiscoverServices error: %s", qUtf8Printable(*error));
        return;
    }
    qCInfo(Log::omi, "services discovered: count=%lld", qlonglong(services.size()));
    // Each service is asked for its characteristics, whichever it is, because the role is decided
    // later from the characteristic, its service and its properties together.
    for (const QUuid &service : services) {
        qCInfo(Log::omi, "  service %s", qUtf8Printable(uuidText(service)));
        if (m_central)
            m_central->discoverCharacteristics(service);
    }
}

void OmiBluetoothService::onCharacteristicsDiscovered(const QUuid &service,
                                                      const QList<WearableCharacteristic> &characteristics,
                                                      const std::optional<QString> &error)
{
    using Role = OmiDeviceProtocol::DiscoveredRole;
    if (error) {
        qCCritical(Log::omi, "didDiscoverCharacteristics error: %s", qUtf8Printable(*error));
        return;
    }
    qCInfo(Log::omi, "chars for %s: count=%lld", qUtf8Printable(uuidText(service)), qlonglong(characteristics.size()));
    for (const WearableCharacteristic &characteristic : characteristics) {
        qCInfo(Log::omi, "  char %s props=%u", qUtf8Printable(uuidText(characteristic.uuid)),
               characteristic.properties);
        // Checked in each round, as the calls below go through the central.
        if (!m_central)
            return;
        switch (OmiDeviceProtocol::discoveredRole(characteristic.uuid, service, characteristic.properties)) {
        case Role::readCodec:
            m_central->readValue(service, characteristic.uuid);
            break;
        case Role::subscribeAudio:
        case Role::subscribeButton:
            m_central->setNotifyValue(true, service, characteristic.uuid);
            break;
        // The read gives a level at once, the subscription reports changes, and the keepalive
        // repeats the read using the service remembered here. The answers come back through
        // handleValue().
        case Role::battery:
            m_batteryService = service;
            m_central->readValue(service, characteristic.uuid);
            m_central->setNotifyValue(true, service, characteristic.uuid);
            startKeepalive();
            break;
        case Role::subscribeCandidate:
            qCInfo(Log::omi, "  → subscribing to candidate button char %s",
                   qUtf8Printable(uuidText(characteristic.uuid)));
            m_central->setNotifyValue(true, service, characteristic.uuid);
            break;
        case Role::ignore:
            break;
        }
    }
}

void OmiBluetoothService::onNotificationStateUpdated(const QUuid &characteristic, bool notifying,
                                                     const std::optional<QString> &error)
{
    if (error) {
        qCCritical(Log::omi, "didUpdateNotificationState %s error: %s", qUtf8Printable(uuidText(characteristic)),
                   qUtf8Printable(*error));
        return;
    }
    qCInfo(Log::omi, "notify %s → %s", qUtf8Printable(uuidText(characteristic)), notifying ? "true" : "false");
}

void OmiBluetoothService::handleValue(const std::optional<QUuid> &service, const QUuid &characteristic,
                                      const std::optional<QByteArray> &value, const std::optional<QString> &error)
{
    using Kind = OmiDeviceProtocol::ValueOutcome::Kind;
    if (error) {
        qCCritical(Log::omi, "didUpdateValueFor %s error: %s", qUtf8Printable(uuidText(characteristic)),
                   qUtf8Printable(*error));
        return;
    }
    // Only a missing value is dropped; an empty byte array goes on and, on the audio stream,
    // counts as a frame.
    if (!value)
        return;
    // The audio path: no parsing, one send, a count line every 200 packets.
    if (characteristic == OmiGatt::audioDataStream()) {
        // Sent before the count goes up, so a directly connected slot reading audioFrameCount()
        // does not yet see this frame included.
        Q_EMIT audioFrame(*value);
        ++m_audioFrameCount;
        if (m_audioFrameCount % OmiDeviceProtocol::frameCountLogInterval == 0)
            qCInfo(Log::omi, "audio: %llu frames received (last size=%lld)", qulonglong(m_audioFrameCount),
                   qlonglong(value->size()));
        return;
    }
    const OmiDeviceProtocol::ValueOutcome outcome = OmiDeviceProtocol::valueOutcome(characteristic, service, *value);
    switch (outcome.kind) {
    case Kind::audioFrame:
        break;
    case Kind::codecResolved:
        qCInfo(Log::omi, "audio codec resolved: %u", unsigned(outcome.byte));
        // Relies on valueOutcome() filling in the codec for this kind. An unrecognized codec,
        // below, leaves the previous one in force.
        setAudioCodec(*outcome.codec);
        break;
    case Kind::codecUnrecognized:
        qCInfo(Log::omi, "audio codec unrecognized: %s", qUtf8Printable(OmiDeviceProtocol::hexShort(*value)));
        break;
    case Kind::buttonEvent:
    case Kind::buttonUnknown:
        qCInfo(Log::omi, "button raw byte=%u hex=%s", unsigned(outcome.byte),
               qUtf8Printable(OmiDeviceProtocol::hexShort(*value)));
        // The optional button decides, not the kind: a byte without a mapping is logged and sends
        // no event.
        if (outcome.button)
            Q_EMIT buttonEvent(*outcome.button);
        else
            qCInfo(Log::omi, "button: byte not in known map (1=single 2=double 3=long)");
        break;
    case Kind::candidateButton:
        qCInfo(Log::omi, "button-service notify %s byte=%u hex=%s", qUtf8Printable(uuidText(characteristic)),
               unsigned(outcome.byte), qUtf8Printable(OmiDeviceProtocol::hexShort(*value)));
        if (outcome.button)
            Q_EMIT buttonEvent(*outcome.button);
        break;
    case Kind::battery:
        setBatteryLevel(outcome.battery);
        break;
    case Kind::ignored:
        break;
    }
}

void OmiBluetoothService::setState(const OmiConnectionState &state)
{
    // Kind and text are both compared, so connecting to a device with another name is a change,
    // while a second idle is not. The member is set before the signal, so slots read the new
    // state.
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

void OmiBluetoothService::setBatteryLevel(std::optional<int> level)
{
    // Every keepalive read republishes, as the settings panel expects a fresh value.
    m_batteryLevel = level;
    Q_EMIT batteryLevelChanged();
}

void OmiBluetoothService::setAudioCodec(OmiAudioCodec codec)
{
    if (m_audioCodec == codec)
        return;
    m_audioCodec = codec;
    Q_EMIT audioCodecChanged();
}

void OmiBluetoothService::setPairedDeviceName(const std::optional<QString> &name)
{
    if (m_pairedDeviceName == name)
        return;
    m_pairedDeviceName = name;
    Q_EMIT pairedDeviceNameChanged();
}

} // namespace quillstead
