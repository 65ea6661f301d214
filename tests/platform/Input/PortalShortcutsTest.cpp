/*
 * Runs PortalShortcuts against a fake global shortcuts portal on the session bus and checks how
 * portal signals become activated, deactivated and state changes. A test hands over a list of
 * shortcuts, which makes the session, waits for the expected state, and then lets the fake send
 * signals, close the session or leave the bus. The rules under test are that presses and releases
 * come in pairs, that a session lost during a hold still yields the release, and that only a
 * changed list replaces a working session.
 */
#include "platform/Input/PortalShortcuts.h"
#include "platform/Input/PortalShortcutEntry.h"
#include "tests/platform/Input/FakeShortcutsPortal.h"
#include "tests/support/TempFixtures.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QObject>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

using State = PortalShortcuts::State;
using test::FakeShortcutsPortal;

const QString portalPath = test::FakePortalBus::path;

struct Recorder
{
    QStringList events;
    QList<State> states;

    // The lambdas capture this and the connections have no context object, so they last until the
    // PortalShortcuts is destroyed. The recorder must therefore be declared before it and stay at
    // the same address.
    void listen(PortalShortcuts &shortcuts)
    {
        QObject::connect(&shortcuts, &PortalShortcuts::activated,
                         [this](const QString &id) { events << "down " + id; });
        QObject::connect(&shortcuts, &PortalShortcuts::deactivated,
                         [this](const QString &id) { events << "up " + id; });
        QObject::connect(&shortcuts, &PortalShortcuts::stateChanged, [this](State state) { states << state; });
    }
};

// Only the trigger of "assistant" varies. "dictation" stays the same, so two lists made with
// different arguments differ in exactly one key.
std::vector<PortalShortcuts::Shortcut> assistantOn(const QString &trigger)
{
    return {{QStringLiteral("assistant"), QStringLiteral("Ask Ondi (hold to talk)"), trigger},
            {QStringLiteral("dictation"), QStringLiteral("Dictate (hold to talk)"), QStringLiteral("LOGO+F6")}};
}

class PortalShortcutsOnPrivateBus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QUILLSTEAD_PRIVATE_BUS"))
            GTEST_SKIP() << "needs a private session bus (dbus-run-session)";
    }
    bool settles(PortalShortcuts &shortcuts, State state)
    {
        return test::processEventsUntil([&] { return shortcuts.state() == state; });
    }
};

TEST_F(PortalShortcutsOnPrivateBus, TheSessionCarriesItsShortcutsAndReportsEachPressAndReleaseOnce)
{
    FakeShortcutsPortal portal(QStringLiteral("portal-press"));
    portal.triggers = {{QStringLiteral("assistant"), QStringLiteral("Right Alt")}};
    ASSERT_TRUE(portal.serve());
    Recorder recorder; // outlives the source, whose end releases what is held
    PortalShortcuts shortcuts(QDBusConnection::sessionBus());
    recorder.listen(shortcuts);

    shortcuts.setShortcuts(assistantOn(QStringLiteral("Alt_R")));
    ASSERT_TRUE(settles(shortcuts, State::ready));
    ASSERT_EQ(portal.createOptions.size(), 1);
    // The portal builds the session's object path from this token, so the token sent has to be the
    // one the class itself reports.
    EXPECT_EQ(portal.createOptions[0].value("session_handle_token").toString(), PortalShortcuts::sessionToken());
    ASSERT_EQ(portal.createdShortcuts[0].size(), 2);
    EXPECT_EQ(portal.createdShortcuts[0][0].id, "assistant");
    EXPECT_EQ(portal.createdShortcuts[0][0].properties.value("preferred_trigger").toString(), "Alt_R");
    // Waited for separately, because the ready state alone does not promise that the trigger
    // descriptions have arrived.
    ASSERT_TRUE(test::processEventsUntil([&] { return !shortcuts.triggerDescription("assistant").isEmpty(); }));
    EXPECT_EQ(shortcuts.triggerDescription("assistant"), "Right Alt");
    // No key given: the user has to assign one in the desktop's settings.
    EXPECT_TRUE(shortcuts.triggerDescription("dictation").isEmpty());

    const QString session = portal.lastSession();
    portal.send("Activated", session, "assistant");
    portal.send("Activated", session, "assistant"); // a repeat while held
    // Signals on the bus can belong to another client's session. This one names a different
    // session path and must not count as a press.
    portal.send("Activated", portalPath + "/session/someone_else/x", "assistant");
    portal.send("Deactivated", session, "assistant");
    portal.send("Deactivated", session, "assistant"); // a late second release
    portal.send("Deactivated", session, "dictation"); // a release without its press
    portal.send("Activated", session, "dictation");
    // Seven signals should leave three events. Waiting for at least three, and then pumping a
    // little longer, lets a surplus event arrive and fail the comparison instead of going unseen.
    ASSERT_TRUE(test::processEventsUntil([&] { return recorder.events.size() >= 3; }));
    test::processEventsUntil([] { return false; }, 100);
    EXPECT_EQ(recorder.events, QStringList({"down assistant", "up assistant", "down dictation"}));
    EXPECT_TRUE(shortcuts.isHeld("dictation"));
}

TEST_F(PortalShortcutsOnPrivateBus, ADesktopWithoutTheServiceOrThatRefusesItReadsAsThatState)
{
    struct Row
    {
        const char *what;
        bool offersShortcuts;
        // The portal's response code: 0 is success, 1 a cancel by the user, 2 any other end. The
        // first row keeps 0, so its unavailable state comes from the missing service and not from
        // a refusal.
        uint answer;
        State expected;
    };
    // A bus with no portal at all is not a row: where the portals are installed, any call starts them.
    const Row rows[] = {
        {"a portal without global shortcuts", false, 0, State::unavailable},
        {"the user declined", true, 1, State::declined},
        {"the backend has no such portal", true, 2, State::unavailable},
    };
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        FakeShortcutsPortal portal(QStringLiteral("portal-refuse-%1").arg(++n));
        portal.createAnswer = row.answer;
        portal.offersShortcuts = row.offersShortcuts;
        ASSERT_TRUE(portal.serve());
        PortalShortcuts shortcuts(QDBusConnection::sessionBus());
        shortcuts.setShortcuts(assistantOn(QStringLiteral("Alt_R")));
        // The state actually reached is printed as a number when the wait fails.
        EXPECT_TRUE(settles(shortcuts, row.expected)) << int(shortcuts.state());
        portal.leave();
    }
}

TEST_F(PortalShortcutsOnPrivateBus, AChangedKeyClosesTheSessionAndMakesOneWithTheNewTrigger)
{
    FakeShortcutsPortal portal(QStringLiteral("portal-rebind"));
    ASSERT_TRUE(portal.serve());
    PortalShortcuts shortcuts(QDBusConnection::sessionBus());
    shortcuts.setShortcuts(assistantOn(QStringLiteral("Alt_R")));
    ASSERT_TRUE(settles(shortcuts, State::ready));
    const QString first = portal.lastSession();

    shortcuts.setShortcuts(assistantOn(QStringLiteral("LOGO+F5")));
    // The second creation is awaited before the state, because ready could still be the first
    // session's and settles() would then return too early.
    ASSERT_TRUE(test::processEventsUntil([&] { return portal.createOptions.size() == 2; }));
    ASSERT_TRUE(settles(shortcuts, State::ready));
    EXPECT_EQ(portal.closesOf(first), 1);
    EXPECT_EQ(portal.createdShortcuts[1][0].properties.value("preferred_trigger").toString(), "LOGO+F5");

    // The same shortcuts again change nothing.
    shortcuts.setShortcuts(assistantOn(QStringLiteral("LOGO+F5")));
    // Nothing is expected to happen, so there is no condition to wait for: events are pumped for a
    // while and the count must still be 2.
    test::processEventsUntil([] { return false; }, 100);
    EXPECT_EQ(portal.createOptions.size(), 2);
}

TEST_F(PortalShortcutsOnPrivateBus, AHeldKeyIsReleasedWhenTheSessionEndsAndAPortalThatReturnsServesAgain)
{
    FakeShortcutsPortal portal(QStringLiteral("portal-lost"));
    ASSERT_TRUE(portal.serve());
    Recorder recorder; // outlives the source, whose end releases what is held
    PortalShortcuts shortcuts(QDBusConnection::sessionBus());
    recorder.listen(shortcuts);
    shortcuts.setShortcuts(assistantOn(QStringLiteral("Alt_R")));
    ASSERT_TRUE(settles(shortcuts, State::ready));

    // The desktop closes the session mid-hold.
    portal.send("Activated", portal.lastSession(), "assistant");
    ASSERT_TRUE(test::processEventsUntil([&] { return shortcuts.isHeld("assistant"); }));
    portal.closeFromTheDesktop(portal.lastSession());
    ASSERT_TRUE(settles(shortcuts, State::lost));
    // The test sent no Deactivated, so the "up" comes from PortalShortcuts itself. It is compared
    // without another wait: the release must be out by the time the state reads lost.
    EXPECT_EQ(recorder.events, QStringList({"down assistant", "up assistant"}));

    // A new key makes a new session; then the portal itself goes away mid-hold, and comes back.
    shortcuts.setShortcuts(assistantOn(QStringLiteral("Alt_R")));
    // The list equals the one set before. In the ready state that would change nothing, but after
    // a loss it makes a session again.
    ASSERT_TRUE(settles(shortcuts, State::ready));
    portal.send("Activated", portal.lastSession(), "dictation");
    ASSERT_TRUE(test::processEventsUntil([&] { return shortcuts.isHeld("dictation"); }));
    portal.leave();
    ASSERT_TRUE(settles(shortcuts, State::lost));
    EXPECT_EQ(recorder.events.constLast(), "up dictation");
    // Counted before the portal returns. No setShortcuts follows, so the one extra session is made
    // by PortalShortcuts on its own when the service reappears.
    const qsizetype made = portal.createOptions.size();
    ASSERT_TRUE(portal.serve());
    ASSERT_TRUE(settles(shortcuts, State::ready));
    EXPECT_EQ(portal.createOptions.size(), made + 1);
}

} // namespace
} // namespace quillstead
