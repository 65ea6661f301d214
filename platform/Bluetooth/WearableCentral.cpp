#include "platform/Bluetooth/WearableCentral.h"

#include "core/Services/Libraries/ProgramModule.h"

#include <QRegularExpression>
#include <QTimer>

namespace quillstead {

namespace {

// Where the Bluetooth module is missing: a radio this computer does not have.
class MissingRadioCentral final : public WearableCentral
{
public:
    MissingRadioCentral()
    {
        // Unknown until the first update, as from the real central.
        QTimer::singleShot(0, this, [this] {
            m_state = RadioState::unsupported;
            Q_EMIT stateUpdated();
        });
    }
    RadioState state() const override { return m_state; }
    RadioAuthorization authorization() const override { return RadioAuthorization::allowedAlways; }
    void scanForPeripherals(const QUuid &) override { }
    void stopScan() override { }
    QList<WearablePeripheral> retrievePeripherals(const QString &) override { return {}; }
    void connectPeripheral(const WearablePeripheral &peripheral) override
    {
        QTimer::singleShot(0, this, [this, peripheral] {
            Q_EMIT failedToConnect(peripheral, QStringLiteral("Bluetooth is not available"));
        });
    }
    void cancelPeripheralConnection(const WearablePeripheral &) override { }
    void discoverServices() override { }
    void discoverCharacteristics(const QUuid &) override { }
    void readValue(const QUuid &, const QUuid &) override { }
    void setNotifyValue(bool, const QUuid &, const QUuid &) override { }

private:
    RadioState m_state = RadioState::unknown;
};

} // namespace

bool WearablePeripheralId::isValid(const QString &identifier)
{
    static const QRegularExpression address(QStringLiteral("^[0-9A-Fa-f]{2}(:[0-9A-Fa-f]{2}){5}$"));
    return address.match(identifier).hasMatch() && identifier != QStringLiteral("00:00:00:00:00:00");
}

RadioStateRules::Reading RadioStateRules::fromSystem(bool hasAdapter, bool poweredOn, const QString &bluezErrorName)
{
    if (bluezErrorName == QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"))
        return {RadioState::unauthorized, RadioAuthorization::denied};
    if (!bluezErrorName.isEmpty() || !hasAdapter)
        return {RadioState::unsupported, RadioAuthorization::allowedAlways};
    return {poweredOn ? RadioState::poweredOn : RadioState::poweredOff, RadioAuthorization::allowedAlways};
}

std::unique_ptr<WearableCentral> WearableCentral::create()
{
    using Make = WearableCentral *();
    if (auto *make
        = reinterpret_cast<Make *>(ProgramModule::entry("quillstead_bluetooth", "quillstead_bluetooth_central")))
        return std::unique_ptr<WearableCentral>(make());
    return std::make_unique<MissingRadioCentral>();
}

} // namespace quillstead
