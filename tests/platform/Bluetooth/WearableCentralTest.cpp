/*
 * Checks three independent things: how the system's answers become a radio state and an
 * authorization, which strings count as a peripheral address, and how the central from create()
 * behaves up to its first answer. The first two call static rules with fixed tables. The last
 * turns the Qt event loop by hand, because the answer arrives as a signal while events are
 * processed.
 */
#include "platform/Bluetooth/WearableCentral.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include <vector>

using namespace quillstead;
using S = RadioState;
using A = RadioAuthorization;

namespace {

TEST(RadioStateRules, FromWhatTheSystemAnswered)
{
    struct Case
    {
        const char *name;
        bool hasAdapter;
        bool powered;
        const char *bluezError;
        S state;
        A authorization;
    };
    // An error name outranks the two flags: AccessDenied gives unauthorized with or without an
    // adapter, and ServiceUnknown gives unsupported although both flags are true. Only the refusal
    // changes the authorization; a missing adapter leaves it at allowedAlways.
    const std::vector<Case> cases = {
        {"adapter on", true, true, "", S::poweredOn, A::allowedAlways},
        {"adapter off", true, false, "", S::poweredOff, A::allowedAlways},
        {"no adapter", false, false, "", S::unsupported, A::allowedAlways},
        {"BlueZ refuses us", true, true, "org.freedesktop.DBus.Error.AccessDenied", S::unauthorized, A::denied},
        {"refused without adapter", false, false, "org.freedesktop.DBus.Error.AccessDenied", S::unauthorized,
         A::denied},
        {"no BlueZ on the bus", true, true, "org.freedesktop.DBus.Error.ServiceUnknown", S::unsupported,
         A::allowedAlways},
    };
    for (const Case &c : cases) {
        const auto reading = RadioStateRules::fromSystem(c.hasAdapter, c.powered, QString::fromLatin1(c.bluezError));
        EXPECT_EQ(reading.state, c.state) << c.name;
        EXPECT_EQ(reading.authorization, c.authorization) << c.name;
    }
}

TEST(WearablePeripheralId, AddressesOnly)
{
    EXPECT_TRUE(WearablePeripheralId::isValid(QStringLiteral("C0:FF:EE:00:00:01")));
    EXPECT_TRUE(WearablePeripheralId::isValid(QStringLiteral("c0:ff:ee:00:00:01")));
    // The all-zero address has the right shape and is still refused. The entry with a leading
    // space shows that input is not trimmed first.
    for (const char *bad : {"", "00:00:00:00:00:00", "C0:FF:EE:00:00", "C0:FF:EE:00:00:01:02", "C0-FF-EE-00-00-01",
                            "9B1DEB4D-3B7D-4BAD-9BDD-2B0D7B3DCB6D", " C0:FF:EE:00:00:01", "G0:FF:EE:00:00:01"})
        EXPECT_FALSE(WearablePeripheralId::isValid(QString::fromLatin1(bad))) << bad;
}

// The central comes from the Bluetooth module and is a WearableCentral of this program's own (one
// meta-object on both sides of the module); it reads unknown until its first answer, then what the
// system said (this machine's test runs have no BlueZ: unsupported or, from a locked-down bus,
// unauthorized).
TEST(WearableCentralModule, TheDefaultCentralIsTheModulesAndAnswersWithoutAnAdapter)
{
    const std::unique_ptr<WearableCentral> central = WearableCentral::create();
    ASSERT_NE(central, nullptr);
    EXPECT_STREQ(central->metaObject()->className(), "quillstead::QtWearableCentral");
    // qobject_cast compares meta-object addresses, so a second copy of the class inside the module
    // would give null here.
    EXPECT_EQ(qobject_cast<WearableCentral *>(central.get()), central.get());
    EXPECT_EQ(central->state(), S::unknown);
    int updates = 0;
    QObject::connect(central.get(), &WearableCentral::stateUpdated, [&] { ++updates; });
    const QDeadlineTimer deadline(5000);
    // Each turn is capped at 20 ms, so the five-second deadline is looked at again even when
    // events keep coming.
    while (updates == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_GE(updates, 1);
    EXPECT_NE(central->state(), S::unknown);
    EXPECT_TRUE(central->retrievePeripherals(QStringLiteral("C0:FF:EE:00:00:01")).isEmpty());
}

} // namespace
