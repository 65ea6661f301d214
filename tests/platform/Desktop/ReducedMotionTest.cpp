#include "platform/Desktop/ReducedMotion.h"
#include "tests/support/TempFixtures.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

// The settings portal as far as the motion setting goes: animations off from the start.
class FakeSettingsPortal final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    int reads = 0;

public Q_SLOTS:
    QDBusVariant Read(const QString &space, const QString &key)
    {
        ++reads;
        const bool known
            = space == QStringLiteral("org.gnome.desktop.interface") && key == QStringLiteral("enable-animations");
        // Wrapped twice, as older portals answer.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(known ? QVariant(false) : QVariant(QString()))));
    }
};

void announce(bool animationsEnabled)
{
    QDBusMessage signal = QDBusMessage::createSignal(portalPath, settingsInterface, QStringLiteral("SettingChanged"));
    signal << QStringLiteral("org.gnome.desktop.interface") << QStringLiteral("enable-animations")
           << QVariant::fromValue(QDBusVariant(animationsEnabled));
    // From a connection of its own, as the portal's would be.
    QDBusConnection portalSide
        = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("reduced-motion-announcer"));
    portalSide.send(signal);
}

// Run by CTest under dbus-run-session, which sets QUILLSTEAD_PRIVATE_BUS: a private session bus where
// the fake portal may take the portal's name.
TEST(ReducedMotionOnPrivateBus, AsksThePortalOnceThenFollowsItsChanges)
{
    if (qEnvironmentVariableIsEmpty("QUILLSTEAD_PRIVATE_BUS"))
        GTEST_SKIP() << "needs a private session bus (dbus-run-session)";
    QDBusConnection bus = QDBusConnection::sessionBus();
    FakeSettingsPortal portal;
    ASSERT_TRUE(bus.registerObject(portalPath, &portal, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

    EXPECT_TRUE(ReducedMotion::requested());
    EXPECT_TRUE(ReducedMotion::requested());
    EXPECT_EQ(portal.reads, 1);

    announce(true);
    EXPECT_TRUE(test::processEventsUntil([] { return !ReducedMotion::requested(); }));
    announce(false);
    EXPECT_TRUE(test::processEventsUntil([] { return ReducedMotion::requested(); }));
    EXPECT_EQ(portal.reads, 1);

    bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
    bus.unregisterObject(portalPath);
}

} // namespace
} // namespace quillstead

#include "ReducedMotionTest.moc"
