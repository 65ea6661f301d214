/*
 * Drives PortalKeyboard against a fake remote desktop portal on the session bus and checks both
 * sides: the state and results the keyboard reports, and the calls and keys the fake logged. A
 * test serves the fake, starts the keyboard and pumps events until the wanted state is reached,
 * because the answers arrive over D-Bus. Keys are turned away before the session is ready and
 * after it is declined or lost; the same object is then started again to show that it recovers.
 */
#include "platform/Input/PortalKeyboard.h"
#include "tests/platform/Input/FakeRemoteDesktopPortal.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

using State = PortalKeyboard::State;
using test::FakeRemoteDesktopPortal;

class PortalKeyboardOnPrivateBus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp and googletest then leaves out the test body, so without
        // the variable no test here claims a portal on the user's own session bus.
        if (qEnvironmentVariableIsEmpty("QUILLSTEAD_PRIVATE_BUS"))
            GTEST_SKIP() << "needs a private session bus (dbus-run-session)";
    }
    static bool settles(PortalKeyboard &keyboard, State state)
    {
        return test::processEventsUntil([&] { return keyboard.state() == state; });
    }
};

TEST_F(PortalKeyboardOnPrivateBus, OneKeyboardSessionServesEveryKeyInOrderAndIsMadeOnce)
{
    FakeRemoteDesktopPortal portal(QStringLiteral("remote-keys"));
    ASSERT_TRUE(portal.fake.serve(&portal));
    PortalKeyboard keyboard(QDBusConnection::sessionBus());
    EXPECT_FALSE(keyboard.sendKeysym(0x61, true)); // nothing is sent before the session is ready

    // The second start comes while the first is under way, the third once the session is ready.
    // Neither may ask again, so the fake logs each of the three calls once.
    keyboard.start();
    keyboard.start();
    ASSERT_TRUE(settles(keyboard, State::ready));
    keyboard.start();
    EXPECT_EQ(portal.calls, QStringList({"CreateSession", "SelectDevices", "Start"}));
    EXPECT_EQ(portal.selectedTypes, QList<uint>({1})); // the keyboard alone

    // Sent together, answered late: each key waits for the answer to the one before.
    portal.answersKeysLater = true;
    for (const quint32 keysym : {0x48u, 0x69u}) {
        EXPECT_TRUE(keyboard.sendKeysym(keysym, true));
        EXPECT_TRUE(keyboard.sendKeysym(keysym, false));
    }
    EXPECT_TRUE(keyboard.sendKeycode(29, true));
    EXPECT_TRUE(test::waitForTask(keyboard.allSent()));
    // The fake logs decimal numbers: 0x48 is 72 and 0x69 is 105. Keysyms and keycodes share one
    // order, so the keycode sent last arrives last.
    EXPECT_EQ(portal.keys,
              QStringList({"sym 72 down ", "sym 72 up ", "sym 105 down ", "sym 105 up ", "code 29 down "}));
    EXPECT_EQ(portal.overlappingKeys, 0);
}

TEST_F(PortalKeyboardOnPrivateBus, AKeyThePortalRefusesDropsTheKeysBehindItAndTheNextOnesGoAgain)
{
    FakeRemoteDesktopPortal portal(QStringLiteral("remote-refused-key"));
    ASSERT_TRUE(portal.fake.serve(&portal));
    PortalKeyboard keyboard(QDBusConnection::sessionBus());
    keyboard.start();
    ASSERT_TRUE(settles(keyboard, State::ready));
    // Counted from zero: key 0 (0x61) passes, key 1 (0x62) is refused but still logged, and 0x63
    // never reaches the portal. The sends return true all the same, since that says only that a
    // key was accepted; the refusal shows in allSent().
    portal.refusedKey = 1;
    for (const quint32 keysym : {0x61u, 0x62u, 0x63u})
        EXPECT_TRUE(keyboard.sendKeysym(keysym, true));
    EXPECT_FALSE(test::waitForTask(keyboard.allSent()));
    EXPECT_EQ(portal.keys, QStringList({"sym 97 down ", "sym 98 down "}));

    EXPECT_TRUE(keyboard.sendKeysym(0x64, true));
    EXPECT_TRUE(test::waitForTask(keyboard.allSent()));
    EXPECT_EQ(portal.keys.constLast(), QStringLiteral("sym 100 down "));
}

TEST_F(PortalKeyboardOnPrivateBus, ARefusalOrASessionWithoutAKeyboardSendsNothingAndIsAskedAgainLater)
{
    struct Row
    {
        const char *what;
        QString refusedAt;
        uint devicesGiven;
    };
    // In the last row no call is refused, but the session gives device type 2 and not the
    // keyboard's 1, which must end as declined too.
    const Row rows[] = {
        {"the user refused the dialog", QStringLiteral("Start"), 1},
        {"the desktop refused the devices", QStringLiteral("SelectDevices"), 1},
        {"a session with a pointer only", QString(), 2},
    };
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        FakeRemoteDesktopPortal portal(QStringLiteral("remote-refuse-%1").arg(++n));
        portal.refusedAt = row.refusedAt;
        portal.devicesGiven = row.devicesGiven;
        ASSERT_TRUE(portal.fake.serve(&portal));
        PortalKeyboard keyboard(QDBusConnection::sessionBus());
        keyboard.start();
        ASSERT_TRUE(settles(keyboard, State::declined));
        EXPECT_FALSE(keyboard.sendKeysym(0x61, true));
        // The half-made session is closed, not left with the desktop.
        EXPECT_TRUE(test::processEventsUntil([&] { return portal.fake.sessions.value(portal.session)->closes == 1; }));

        portal.refusedAt.clear();
        portal.devicesGiven = 1;
        keyboard.start();
        EXPECT_TRUE(settles(keyboard, State::ready));
        portal.fake.leave();
    }
}

TEST_F(PortalKeyboardOnPrivateBus, ASessionTheDesktopClosesStopsTheKeysUntilStartedAgain)
{
    FakeRemoteDesktopPortal portal(QStringLiteral("remote-closed"));
    ASSERT_TRUE(portal.fake.serve(&portal));
    PortalKeyboard keyboard(QDBusConnection::sessionBus());
    keyboard.start();
    ASSERT_TRUE(settles(keyboard, State::ready));
    portal.fake.closeFromTheDesktop(portal.session);
    ASSERT_TRUE(settles(keyboard, State::lost));
    EXPECT_FALSE(keyboard.sendKeysym(0x61, true));
    keyboard.start();
    EXPECT_TRUE(settles(keyboard, State::ready));
    EXPECT_EQ(portal.calls.count("CreateSession"), 2);
}

} // namespace
} // namespace quillstead
