#include "platform/Input/PortalGlobalKeySource.h"
#include "tests/platform/Input/FakeShortcutsPortal.h"
#include "tests/support/TempFixtures.h"

#include <QDBusConnection>
#include <QStringList>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

using Availability = GlobalKeySource::Availability;
using Answers = std::map<std::pair<quint32, quint32>, int>;

// Owner and id together name a registration, so id 1 of the hold keys and id 1 of Escape do not
// clash.
constexpr quint32 holds = 1;  // the hold keys' owner
constexpr quint32 escape = 2; // Escape's owner
constexpr Keysym f5 = XKB_KEY_F5, f6 = XKB_KEY_F6, rightAlt = XKB_KEY_Alt_R, escapeKey = XKB_KEY_Escape,
                 fn = XKB_KEY_XF86Fn;
const QString holdToken = PortalShortcuts::sessionToken();
// Keys described with the group `stop` go into a session under this token, while those with an
// empty group go under `holdToken`. Both tokens are asked of the tested code, so their form is not
// repeated here.
const QString stopToken = PortalGlobalKeySource::sessionTokenOf(QStringLiteral("stop"));

// One component of KDE's shortcut list.
class FakeKdeComponent final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kglobalaccel.Component")
public:
    explicit FakeKdeComponent(QStringList names)
        : names(std::move(names))
    {
    }
    // unregister() of the list below edits this, so a later query sees what is left.
    QStringList names;
public Q_SLOTS:
    QStringList shortcutNames(const QString &) { return names; }
};

// KDE's shortcut list (kglobalaccel) holding the ids of earlier runs.
class FakeKdeShortcutList final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.KGlobalAccel")

public:
    explicit FakeKdeShortcutList(QStringList listed)
        : bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-kglobalaccel")))
        , component(std::move(listed))
    {
        // Both objects are up before the name is claimed, so a caller that finds the service finds
        // them too. The component's path ends in the hold session's token, which ties its ids to
        // that session's shortcuts.
        bus.registerObject(QStringLiteral("/kglobalaccel"), this, QDBusConnection::ExportAllSlots);
        bus.registerObject(QStringLiteral("/component/") + PortalShortcuts::sessionToken(), &component,
                           QDBusConnection::ExportAllSlots);
        bus.registerService(QStringLiteral("org.kde.kglobalaccel"));
    }
    ~FakeKdeShortcutList() override
    {
        // The name is given up so that later tests in this process run without a shortcut list.
        bus.unregisterService(QStringLiteral("org.kde.kglobalaccel"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-kglobalaccel"));
    }

    QDBusConnection bus;
    FakeKdeComponent component;
    QStringList unregistered;
    QList<QStringList> registered;

public Q_SLOTS:
    bool unregister(const QString &componentUnique, const QString &shortcutUnique)
    {
        // The call is logged as component/id, and the id also leaves the component's names. The
        // answer is true even for an id that was not listed.
        unregistered << componentUnique + u'/' + shortcutUnique;
        component.names.removeAll(shortcutUnique);
        return true;
    }
    // Logs the strings as they came; the first three are the component, the shortcut id and the
    // component's shown name. Nothing is added to the component's names.
    void doRegister(const QStringList &actionId) { registered << actionId; }
};

bool settles(const std::function<bool()> &done)
{
    return test::processEventsUntil(done);
}
void quiet()
{
    // The condition is never true, so events run for the whole limit. This serves the cases where
    // nothing more should come, which no condition could wait for.
    test::processEventsUntil([] { return false; }, 100);
}

void grab(GlobalKeySource &keys, quint32 owner, quint32 id, Keysym keyCode, KeyModifiers mask, const char *name,
          const char *text, const char *group = "")
{
    // Each key gets its description here, because a registration without one is refused, as the
    // trial grab in the last test shows.
    keys.describeHotKey(
        owner, id,
        {QString::fromLatin1(name), QString::fromUtf8(text), QString::fromLatin1(group), QStringLiteral("Ondi")});
    keys.registerHotKey(owner, id, keyCode, mask);
}

// Talk on a key (plain and with Alt) and dictation on Right Alt, as the hot-key service asks for them.
void grabHoldKeys(GlobalKeySource &keys, Keysym assistantKey = f5)
{
    // Ids 1 and 2 share the name `talk`; the chord tells their shortcuts apart, as `talk:F5` and
    // `talk:ALT+F5`. With no group given, the three keys end up in one session.
    grab(keys, holds, 1, assistantKey, {}, "talk", "Hold to talk to Ondi");
    grab(keys, holds, 2, assistantKey, {KeyModifiers::alt}, "talk", "Hold to talk to Ondi");
    grab(keys, holds, 3, rightAlt, {}, "dictate", "Hold to dictate");
}

// The stand-in portal, a source on it and what the source reported.
struct Desktop
{
    // `name` becomes the portal's bus connection name. Each test passes its own, since Qt hands
    // back the existing connection for a name still in use.
    explicit Desktop(const QString &name)
        : portal(name)
    {
        // The keys are the shortcut ids the source makes from name and chord, the values what the
        // desktop would show for them.
        portal.triggers = {{"talk:F5", "F5"}, {"talk:ALT+F5", "Alt+F5"}, {"dictate:Alt_R", "Right Alt"}};
        QObject::connect(&keys, &GlobalKeySource::hotKey, [this](quint32 owner, quint32 id, bool pressed) {
            // Direction, owner and id: a press of Right Alt for dictation reads `down 1/3`.
            events << QStringLiteral("%1 %2/%3").arg(pressed ? "down" : "up").arg(owner).arg(id);
        });
        QObject::connect(&keys, &GlobalKeySource::grabAnswered, [this](quint32 owner, quint32 id, int status) {
            // A second answer for the same pair replaces the first, so the size counts
            // registrations answered. Clear the map before waiting for a new round.
            answers[{owner, id}] = status;
        });
        QObject::connect(&keys, &GlobalKeySource::availabilityChanged,
                         [this](Availability availability) { availabilities << availability; });
    }

    // Serves the portal, then grabs the hold keys and waits for their answers.
    bool holdKeysAnswered()
    {
        // The portal is served first, so that install() finds it on the bus.
        if (!portal.serve() || !keys.install())
            return false;
        grabHoldKeys(keys);
        // Any status counts as an answer, so true here does not mean that the keys work; the
        // refusal test relies on that.
        return settles([this] { return answers.size() == 3; });
    }
    // `eventsThen` is the length of the whole log after the signal, not the number of events it
    // adds. The wait ends as soon as that length is reached, so a surplus event shows only in a
    // later check.
    bool reports(const char *member, const QString &token, const char *shortcut, qsizetype eventsThen)
    {
        portal.send(QString::fromLatin1(member), portal.sessionOf(token), QString::fromLatin1(shortcut));
        return settles([&] { return events.size() == eventsThen; });
    }
    std::optional<int> answer(quint32 owner, quint32 id) const
    {
        // Empty means not answered yet, which is different from an answer with a refusing status.
        const auto found = answers.find({owner, id});
        return found == answers.end() ? std::nullopt : std::optional(found->second);
    }

    test::FakeShortcutsPortal portal;
    PortalGlobalKeySource keys;
    QStringList events;
    Answers answers;
    QList<Availability> availabilities;
};

class PortalGlobalKeySourceOnPrivateBus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tests claim the portal's well-known name, which a running desktop may already own on
        // the user's bus. A skip in SetUp also keeps the test body from running.
        if (qEnvironmentVariableIsEmpty("QUILLSTEAD_PRIVATE_BUS"))
            GTEST_SKIP() << "needs a private session bus (dbus-run-session)";
    }
};

TEST_F(PortalGlobalKeySourceOnPrivateBus, OneSessionCarriesTheHoldKeysAndEachHoldIsOnePressAndOneRelease)
{
    Desktop desk(QStringLiteral("keys-hold"));
    // Asked before the portal is served, so the answer cannot depend on one being there.
    EXPECT_TRUE(desk.keys.grabsModifierKeys());
    ASSERT_TRUE(desk.holdKeysAnswered());
    EXPECT_EQ(desk.answers,
              (Answers{{{holds, 1}, GlobalKeySource::ok},
                       {{holds, 2}, GlobalKeySource::ok},
                       {{holds, 3}, GlobalKeySource::ok}}));
    ASSERT_EQ(desk.portal.createOptions.size(), 1) << "one session for the registrations of one turn";
    EXPECT_EQ(desk.portal.createOptions[0].value("session_handle_token").toString(), holdToken);
    QStringList made;
    for (const auto &entry : desk.portal.createdShortcuts[0])
        made << entry.id + " = " + entry.properties.value("preferred_trigger").toString() + " / "
                + entry.properties.value("description").toString();
    // The entries come sorted by id, not in the order of grabbing: dictate was grabbed last and
    // stands first.
    EXPECT_EQ(made,
              QStringList({"dictate:Alt_R = Alt_R / Hold to dictate", "talk:ALT+F5 = ALT+F5 / Hold to talk to Ondi",
                           "talk:F5 = F5 / Hold to talk to Ondi"}));
    // Availability also depends on the triggers, which the portal gives in a further call, so it
    // is waited for apart from the grab answers.
    ASSERT_TRUE(settles([&] { return desk.keys.availability() == Availability::available; }));

    struct Step
    {
        const char *member;
        const char *shortcut;
        bool selfTyping;
    };
    const Step steps[] = {
        {"Activated", "talk:F5", false},
        {"Deactivated", "talk:F5", false},
        // Our own typing's AltGr fires the Right Alt key: neither half is a hold.
        {"Activated", "dictate:Alt_R", true},
        {"Deactivated", "dictate:Alt_R", false},
        // A hold begun before the typing still ends.
        {"Activated", "talk:ALT+F5", false},
        {"Deactivated", "talk:ALT+F5", true},
        // A release the desktop never sent: the next press is the same hold, whose release ends it.
        {"Activated", "talk:F5", false},
        {"Activated", "talk:F5", false},
        {"Deactivated", "talk:F5", false},
        // An early release (Tab during the hold) ends it; the key's own release then is nothing.
        {"Activated", "dictate:Alt_R", false},
        {"Deactivated", "dictate:Alt_R", false},
        {"Deactivated", "dictate:Alt_R", false},
    };
    for (const Step &step : steps) {
        desk.keys.setSelfTyping(step.selfTyping);
        desk.portal.send(step.member, desk.portal.sessionOf(holdToken), step.shortcut);
        // The signal must be handled before the next step changes the typing flag, so the pause
        // belongs inside the loop. Waiting for a longer log would not do, because four of the
        // steps add nothing to it.
        quiet();
    }
    // Twelve signals make eight events. Two are lost to the press during our own typing and its
    // release, one to the repeated press and one to the second release of Right Alt.
    EXPECT_EQ(desk.events,
              QStringList({"down 1/1", "up 1/1", "down 1/2", "up 1/2", "down 1/1", "up 1/1", "down 1/3", "up 1/3"}));
}

TEST_F(PortalGlobalKeySourceOnPrivateBus, EscapeComesAndGoesInASessionOfItsOwnWhileAHoldGoesOn)
{
    Desktop desk(QStringLiteral("keys-escape"));
    ASSERT_TRUE(desk.holdKeysAnswered());
    const QString holdSession = desk.portal.sessionOf(holdToken);
    // This hold stays open through both turns below. A source that remade the hold session for
    // Escape's sake would release it.
    ASSERT_TRUE(desk.reports("Activated", holdToken, "talk:F5", 1));

    for (int turn = 1; turn <= 2; ++turn) {
        SCOPED_TRACE(turn);
        // The map still has the answers of the hold keys, or of the turn before; without clearing,
        // the wait for a size of 2 would not be about this turn's grabs.
        desk.answers.clear();
        grab(desk.keys, escape, 1, escapeKey, {}, "stop", "Stop Ondi", "stop");
        grab(desk.keys, escape, 2, escapeKey, {KeyModifiers::shift}, "stop", "Stop Ondi", "stop");
        ASSERT_TRUE(settles([&] { return desk.answers.size() == 2; }));
        EXPECT_EQ(desk.answer(escape, 1), GlobalKeySource::ok);
        ASSERT_TRUE(desk.reports("Activated", stopToken, "stop:Escape", 2));
        ASSERT_TRUE(desk.reports("Deactivated", stopToken, "stop:Escape", 3));
        // The log had 1 entry for the open hold, and Escape's press and release made it 3. Taking
        // both off brings it back to 1, so the second turn can expect the same lengths.
        desk.events.removeLast();
        desk.events.removeLast();
        desk.keys.unregisterHotKey(escape, 1);
        desk.keys.unregisterHotKey(escape, 2);
        // The session closes once both keys of its group are let go. The second turn uses the same
        // token and so the same path, whose count goes from 1 to 2 along with `turn`.
        ASSERT_TRUE(settles([&] { return desk.portal.closesOf(desk.portal.sessionOf(stopToken)) == turn; }));
    }
    EXPECT_EQ(desk.portal.madeWith(stopToken).size(), 2);
    EXPECT_EQ(desk.portal.madeWith(holdToken).size(), 1) << "the hold keys' session was never made again";
    EXPECT_EQ(desk.portal.closesOf(holdSession), 0);
    EXPECT_EQ(desk.events, QStringList({"down 1/1"})) << "the hold goes on";
    // After Escape's session has come and gone twice, the release still gets through on the first
    // hold session.
    ASSERT_TRUE(desk.reports("Deactivated", holdToken, "talk:F5", 2));
    EXPECT_EQ(desk.events.last(), "up 1/1");
}

TEST_F(PortalGlobalKeySourceOnPrivateBus, AChangedKeyIsANewShortcutInANewSessionAndEndsAHoldOnTheOldOne)
{
    Desktop desk(QStringLiteral("keys-rebind"));
    ASSERT_TRUE(desk.holdKeysAnswered());
    // The path follows from the token, so the session made after the change has this path too. The
    // single close counted below is that of the first session.
    const QString session = desk.portal.sessionOf(holdToken);
    ASSERT_TRUE(desk.reports("Activated", holdToken, "talk:F5", 1));

    // As the hot-key service rebinds: every registration let go and made again, in one turn.
    const auto rebind = [&](Keysym assistantKey) {
        desk.answers.clear();
        // The event loop does not run between letting go and grabbing again, so the source can
        // take the two as one change and compare the keys before and after.
        for (quint32 id = 1; id <= 3; ++id)
            desk.keys.unregisterHotKey(holds, id);
        grabHoldKeys(desk.keys, assistantKey);
        return settles([&] { return desk.answers.size() == 3; });
    };
    ASSERT_TRUE(rebind(f6));
    const auto made = desk.portal.madeWith(holdToken);
    ASSERT_EQ(made.size(), 2);
    QStringList ids;
    // The new session carries the whole group: dictate kept its key and is listed again, because a
    // session's shortcuts are handed over when it is made.
    for (const auto &entry : made[1])
        ids << entry.id;
    EXPECT_EQ(ids, QStringList({"dictate:Alt_R", "talk:ALT+F6", "talk:F6"}));
    EXPECT_EQ(desk.portal.closesOf(session), 1);
    // The portal sent no Deactivated here, so the release comes from the source itself.
    EXPECT_EQ(desk.events, QStringList({"down 1/1", "up 1/1"})) << "the old session's end released the hold";

    // The three answers must come again even though no session is made for them.
    ASSERT_TRUE(rebind(f6));
    EXPECT_EQ(desk.portal.madeWith(holdToken).size(), 2) << "the same keys again are no change";
}

TEST_F(PortalGlobalKeySourceOnPrivateBus, ARefusingOrMissingPortalReadsAsThatAvailabilityAndGrabsAreUnavailable)
{
    struct Row
    {
        const char *what;
        bool offersShortcuts;
        uint answer;
        Availability expected;
    };
    // In the first row the interface is missing, so CreateSession cannot be reached and the code 0
    // goes unused. The other two rows differ in the response code alone: 1 reads as declined, 2 as
    // none.
    const Row rows[] = {
        {"a portal without global shortcuts", false, 0, Availability::none},
        {"the user declined", true, 1, Availability::declined},
        {"the backend has no such portal", true, 2, Availability::none},
    };
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // A new Desktop for each row starts with empty logs and a fresh source; the counter gives
        // its connection a name of its own.
        Desktop desk(QStringLiteral("keys-refuse-%1").arg(++n));
        // Both settings have to be in place before holdKeysAnswered(), which serves the portal and
        // binds the keys.
        desk.portal.offersShortcuts = row.offersShortcuts;
        desk.portal.createAnswer = row.answer;
        ASSERT_TRUE(desk.holdKeysAnswered()) << "the answer comes later";
        for (const auto &[key, status] : desk.answers)
            EXPECT_EQ(status, GlobalKeySource::unavailable) << key.second;
        // Read without another wait: the availability must already be settled when the last grab
        // is answered.
        EXPECT_EQ(desk.keys.availability(), row.expected);
        desk.portal.leave();
    }
}

TEST_F(PortalGlobalKeySourceOnPrivateBus, ThePortalGoingAwayMidHoldReleasesItOnceAndItServesAgainOnItsReturn)
{
    Desktop desk(QStringLiteral("keys-lost"));
    ASSERT_TRUE(desk.holdKeysAnswered());
    ASSERT_TRUE(settles([&] { return desk.keys.availability() == Availability::available; }));
    ASSERT_TRUE(desk.reports("Activated", holdToken, "dictate:Alt_R", 1));

    // The name and the objects leave the bus in the middle of a hold, with neither a Deactivated
    // nor a Closed signal sent.
    desk.portal.leave();
    ASSERT_TRUE(settles([&] { return desk.keys.availability() == Availability::unknown; }));
    // Gives a second release time to show up, since the hold must end exactly once.
    quiet();
    EXPECT_EQ(desk.events, QStringList({"down 1/3", "up 1/3"}));

    ASSERT_TRUE(desk.portal.serve());
    // No key is grabbed again here. The source has to keep its registrations and bind them by
    // itself when the name returns.
    ASSERT_TRUE(settles([&] { return desk.keys.availability() == Availability::available; }));
    // The log had two entries from the lost hold, so this press makes it three. The new session
    // answers to the same token.
    ASSERT_TRUE(desk.reports("Activated", holdToken, "talk:F5", 3));
    EXPECT_EQ(desk.events.last(), "down 1/1");
}

TEST_F(PortalGlobalKeySourceOnPrivateBus, AKeyTheDesktopGaveNoTriggerReadsAsUnassigned)
{
    Desktop desk(QStringLiteral("keys-unassigned"));
    // Taken out before binding, so the portal lists this shortcut with an empty description.
    desk.portal.triggers.remove("dictate:Alt_R");
    ASSERT_TRUE(desk.holdKeysAnswered());
    // One key without a trigger is enough to make the whole source read as unassigned, though the
    // other two have theirs.
    ASSERT_TRUE(settles([&] { return desk.keys.availability() == Availability::unassigned; }));
    EXPECT_EQ(desk.answer(holds, 3), GlobalKeySource::ok) << "the session serves the other keys";
}

TEST_F(PortalGlobalKeySourceOnPrivateBus, WhatTheDesktopSaysTriggersAKeyIsReadAfterBindingAndWhenTheUserReassignsIt)
{
    Desktop desk(QStringLiteral("keys-reassigned"));
    int told = 0;
    QObject::connect(&desk.keys, &GlobalKeySource::triggersChanged, [&] { ++told; });
    EXPECT_EQ(desk.keys.desktopTrigger(holds, 1), QString()) << "nothing bound yet";
    ASSERT_TRUE(desk.holdKeysAnswered());
    // The wait is on the text itself, because an answered grab does not mean that the triggers
    // have been read.
    ASSERT_TRUE(settles([&] { return desk.keys.desktopTrigger(holds, 1) == QStringLiteral("F5"); }));
    EXPECT_EQ(desk.keys.desktopTrigger(holds, 3), QStringLiteral("Right Alt"));
    // The number of signals during binding is left open; the later check compares with the count
    // taken just before the change.
    EXPECT_GE(told, 1);

    const int before = told;
    // The map is changed before the signal, which reads it when sent. The id stays `talk:F5`
    // although the key is now F9: it names the key asked for, not the one the desktop assigned.
    desk.portal.triggers["talk:F5"] = QStringLiteral("F9");
    desk.portal.sendShortcutsChanged(desk.portal.sessionOf(holdToken));
    ASSERT_TRUE(settles([&] { return desk.keys.desktopTrigger(holds, 1) == QStringLiteral("F9"); }));
    EXPECT_GT(told, before);
    EXPECT_EQ(desk.keys.desktopTrigger(holds, 3), QStringLiteral("Right Alt")) << "the other key is unchanged";
    EXPECT_EQ(desk.keys.desktopTrigger(holds, 99), QString()) << "no such registration";
}

TEST_F(PortalGlobalKeySourceOnPrivateBus, KdesListKeepsOnlyTheCurrentKeysUnderTheProductsName)
{
    // Of these four ids just `talk:F5` matches a key grabbed below. The list is on the bus before
    // the source binds, so that the source finds it.
    FakeKdeShortcutList kde({"talk:F9", "talk:ALT+F9", "talk:F5", "dictate:Super_R"});
    Desktop desk(QStringLiteral("keys-tidied"));
    ASSERT_TRUE(desk.holdKeysAnswered());
    // Registering and unregistering are separate calls, so both are waited for.
    ASSERT_TRUE(settles([&] { return !kde.registered.isEmpty() && kde.unregistered.size() == 3; }));
    const QString component = holdToken + u'/';
    // The stale ids go in the order they were listed, with `talk:F5` passed over.
    EXPECT_EQ(kde.unregistered,
              QStringList({component + "talk:F9", component + "talk:ALT+F9", component + "dictate:Super_R"}));
    // The fake adds nothing when an id is registered, so this is what remains of the first four.
    EXPECT_EQ(kde.component.names, QStringList({"talk:F5"}));
    // Just the first three strings are compared; what follows them is left open.
    EXPECT_EQ(kde.registered.first().mid(0, 3), QStringList({holdToken, "talk:F5", "Ondi"}))
        << "a current id registered again, the component named";
}

TEST_F(PortalGlobalKeySourceOnPrivateBus, OnlyDescribedKeysThatHaveATriggerBecomeShortcuts)
{
    Desktop desk(QStringLiteral("keys-trial"));
    ASSERT_TRUE(desk.portal.serve());
    desk.keys.install();
    // Registered directly and not through grab(), so it has no description.
    desk.keys.registerHotKey(holds, 0x10000, f6, {}); // a trial grab: never listed in the desktop's settings
    // This one is described, but its keysym cannot be turned into a trigger. The two refusals have
    // different statuses: `unavailable` for the missing description, `unknownKey` for the key.
    grab(desk.keys, holds, 1, fn, {}, "talk", "Hold to talk to Ondi");
    ASSERT_TRUE(settles([&] { return desk.answers.size() == 2; }));
    EXPECT_EQ(desk.answer(holds, 0x10000), GlobalKeySource::unavailable);
    EXPECT_EQ(desk.answer(holds, 1), GlobalKeySource::unknownKey);
    // Gives a late CreateSession time to arrive; with no key left to bind, no session may be asked
    // for.
    quiet();
    EXPECT_TRUE(desk.portal.createOptions.isEmpty());

    // Starts as true, so an empty value can only have come from the callback.
    std::optional<bool> sampled = true;
    desk.keys.sampleKey(f5, [&](std::optional<bool> down) { sampled = down; });
    EXPECT_TRUE(settles([&] { return !sampled; })) << "no key can be sampled";
}

} // namespace
} // namespace quillstead

#include "PortalGlobalKeySourceTest.moc"
