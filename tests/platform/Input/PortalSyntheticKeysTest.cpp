/*
 * Checks how PortalSyntheticKeys turns text, paste chords and selection moves into keysyms sent
 * through a fake remote desktop portal. Two things move independently: D-Bus traffic, which needs
 * the event loop pumped, and the settle times, which pass only when the manual clock is advanced.
 * The fixture's run() interleaves the two, so a test can prove that keys wait for a new session to
 * settle and that the typing hook stays on until the keys are in. Results are compared with the
 * fake's key log, the hook's on/off list and the sleeps requested from the clock.
 */
#include "platform/Input/PortalSyntheticKeys.h"
#include "tests/platform/Input/FakeRemoteDesktopPortal.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TempFixtures.h"

#include <QDBusConnection>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

using test::FakeRemoteDesktopPortal;
using namespace std::chrono_literals;

// A free coroutine: one made by a capturing lambda in the statement that starts it dies before it ends.
QCoro::Task<void> keep(QCoro::Task<bool> task, std::optional<bool> &result)
{
    // Written only when the task ends, so an empty optional means still running. The optional is
    // held by reference and must outlive this coroutine.
    result = co_await std::move(task);
}

QString keysym(quint32 sym, bool down)
{
    // Has to match the fake's log entry exactly, trailing space included: keysym(0x61, true) is
    // "sym 97 down ".
    return QStringLiteral("sym %1 %2 ").arg(sym).arg(down ? "down" : "up");
}

QStringList taps(std::initializer_list<quint32> syms)
{
    QStringList keys;
    for (const quint32 sym : syms)
        keys << keysym(sym, true) << keysym(sym, false);
    return keys;
}

class PortalSyntheticKeysOnPrivateBus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QUILLSTEAD_PRIVATE_BUS"))
            GTEST_SKIP() << "needs a private session bus (dbus-run-session)";
        // Made here, after the skip: both speak to the session bus.
        fakePortal = std::make_unique<FakeRemoteDesktopPortal>(QStringLiteral("synthetic-keys"));
        ASSERT_TRUE(fakePortal->fake.serve(fakePortal.get()));
        // The callback captures the fixture and logs each switch of the hook, so a test can
        // compare the whole on/off sequence.
        madeKeys = std::make_unique<PortalSyntheticKeys>(QDBusConnection::sessionBus(),
                                                         KeyboardLayoutNames{QStringLiteral("de"), QString()}, clock,
                                                         [this](bool typing) { hooks << (typing ? "on" : "off"); });
    }

    // Runs one call to its end: time moves on only when every key the call sent has arrived.
    bool run(QCoro::Task<bool> task, int keysExpected)
    {
        // keysExpected is compared with the whole key log, not with the keys of this call, so a
        // test that wants the full count clears the log first.
        std::optional<bool> result;
        const qsizetype keysBefore = portal().keys.size();
        QCoro::Task<void> running = keep(std::move(task), result);
        // The turn limit keeps a call that never finishes from hanging the test. Each turn pumps
        // events until the call has ended or sleeps on the clock.
        for (int turn = 0; turn < 100 && !result; ++turn) {
            test::processEventsUntil([&] { return result || clock.pendingSleeps() > 0; });
            if (clock.pendingSleeps() == 0)
                continue;
            // The call is waiting for a new session to settle. Events are pumped with the time
            // standing still, so a key sent too early would show up in the log.
            if (clock.nextWake(24h) == PortalSyntheticKeys::newSessionSettle) {
                test::processEventsUntil([] { return false; }, 10);
                EXPECT_EQ(portal().keys.size(), keysBefore) << "a key before the new session settled";
            }
            // This is the wait after the last key. Time may not move before the keys have arrived,
            // or the hook could go off while some are still on their way.
            if (clock.nextWake(24h) == PortalSyntheticKeys::selfTypingSettle) {
                EXPECT_TRUE(test::processEventsUntil([&] { return portal().keys.size() >= keysExpected; }));
                EXPECT_EQ(hooks.isEmpty() ? QString() : hooks.constLast(), QStringLiteral("on"))
                    << "the hook is set while the keys arrive";
            }
            clock.advance(*clock.nextWake(24h));
        }
        EXPECT_TRUE(result.has_value()) << "the call never finished";
        // An unfinished call reads as false here, but the check above has already failed the test,
        // so it cannot pass for an expected refusal.
        return result.value_or(false);
    }

    test::ManualClock clock;
    QStringList hooks;
    std::unique_ptr<FakeRemoteDesktopPortal> fakePortal;
    std::unique_ptr<PortalSyntheticKeys> madeKeys;
    // Valid only once SetUp has got past the skip; until then both pointers are null.
    FakeRemoteDesktopPortal &portal() { return *fakePortal; }
    PortalSyntheticKeys &keys() { return *madeKeys; }
};

TEST_F(PortalSyntheticKeysOnPrivateBus, TypesKeysymsInOrderOnceTheNewSessionHasSettled)
{
    EXPECT_TRUE(keys().canPost());
    EXPECT_TRUE(portal().calls.isEmpty()); // nothing is asked before keys are sent

    const QString text = QStringLiteral("Hü€@\n");
    ASSERT_TRUE(keys().canType(text));
    EXPECT_TRUE(run(keys().type(text), 10));
    // Each character goes out as its own keysym, with no Shift or AltGr around it: "H" is 0x48,
    // the euro sign 0x20ac, and the newline becomes Return, 0xff0d. Five characters make ten
    // entries.
    EXPECT_EQ(portal().keys, taps({0x48, 0xfc, 0x20ac, 0x40, 0xff0d}));
    EXPECT_EQ(hooks, QStringList({"on", "off"}));
    // Before the first key: the settle after a new session, then the hook's after the last.
    EXPECT_EQ(clock.requestedSleeps(),
              (std::vector<std::chrono::milliseconds>{PortalSyntheticKeys::newSessionSettle,
                                                      PortalSyntheticKeys::selfTypingSettle}));

    // The session is kept, and settled already.
    portal().keys.clear();
    EXPECT_TRUE(run(keys().type(QStringLiteral("ö")), 2));
    EXPECT_EQ(portal().keys, taps({0xf6}));
    EXPECT_EQ(portal().calls.count("CreateSession"), 1);
    // Two sleeps from the first call and one from this: only the hook's settle is added.
    EXPECT_EQ(clock.requestedSleeps().size(), 3u);
    EXPECT_EQ(hooks, QStringList({"on", "off", "on", "off"}));
}

TEST_F(PortalSyntheticKeysOnPrivateBus, ASessionStartedAheadHasSettledWhenTheKeysCome)
{
    keys().prepare();
    ASSERT_TRUE(test::processEventsUntil([&] { return portal().calls.count("Start") == 1; }));
    keys().prepare();                                    // asked once
    // The answer has to arrive before the clock moves. The settle counts from then, so advancing
    // first would leave the whole of it due instead of 200 ms.
    test::processEventsUntil([] { return false; }, 100); // the session's answer
    const auto spoken = std::chrono::milliseconds(PortalSyntheticKeys::newSessionSettle.count() - 200);
    clock.advance(spoken); // the person speaks meanwhile
    EXPECT_TRUE(run(keys().type(QStringLiteral("ab")), 4));
    EXPECT_EQ(portal().keys, taps({0x61, 0x62}));
    EXPECT_EQ(portal().calls.count("CreateSession"), 1);
    // Only what was left of the settle, then the hook's.
    EXPECT_EQ(clock.requestedSleeps(),
              (std::vector<std::chrono::milliseconds>{200ms, PortalSyntheticKeys::selfTypingSettle}));
}

TEST_F(PortalSyntheticKeysOnPrivateBus, CallsThatOverlapHoldTheHookUntilTheLastHasSettledAndNeverMixTheirKeys)
{
    portal().answersKeysLater = true;
    std::optional<bool> typed, pasted;
    QCoro::Task<void> typing = keep(keys().type(QStringLiteral("ab")), typed);
    QCoro::Task<void> pasting = keep(keys().paste(PasteChord::controlV), pasted);
    for (int turn = 0; turn < 100 && !(typed && pasted); ++turn) {
        test::processEventsUntil([&] { return (typed && pasted) || clock.pendingSleeps() > 0; });
        if (const auto wake = clock.nextWake(24h)) {
            if (*wake == PortalSyntheticKeys::selfTypingSettle) {
                // Four entries for "ab" and four for Ctrl+V. Time is held until all eight are in,
                // because the hook may go off only after both calls.
                EXPECT_TRUE(test::processEventsUntil([&] { return portal().keys.size() == 8; }));
            }
            clock.advance(*wake);
        }
    }
    // An empty optional is not equal to true, so a call that never finished fails here as well.
    EXPECT_EQ(typed, true);
    EXPECT_EQ(pasted, true);
    EXPECT_EQ(hooks, QStringList({"on", "off"}));
    const QStringList letters = taps({0x61, 0x62});
    const QStringList chord{keysym(0xffe3, true), keysym(0x76, true), keysym(0x76, false), keysym(0xffe3, false)};
    // Either call may go first, but each one's keys must form an unbroken block.
    EXPECT_TRUE(portal().keys == letters + chord || portal().keys == chord + letters)
        << portal().keys.join(", ").toStdString();
    EXPECT_EQ(portal().overlappingKeys, 0);
}

TEST_F(PortalSyntheticKeysOnPrivateBus, AKeyThePortalRefusesFailsTheCall)
{
    EXPECT_TRUE(run(keys().type(QStringLiteral("a")), 2)); // the session, settled
    // Counted from zero over all keys so far: "a" used 0 and 1, "b" down is 2 and "b" up is 3. The
    // refused key is still logged, while "c" and "d" are never sent.
    portal().refusedKey = 3;
    EXPECT_FALSE(run(keys().type(QStringLiteral("bcd")), 2));
    EXPECT_EQ(portal().keys, taps({0x61, 0x62}));
}

TEST_F(PortalSyntheticKeysOnPrivateBus, TextWithACharacterTheLayoutLacksIsRefusedBeforeAnyKey)
{
    const QString text = QStringLiteral("Café");
    EXPECT_FALSE(keys().canType(text));
    // The whole text is checked first: not even "Caf" is typed, no session is asked for and the
    // hook stays untouched.
    EXPECT_FALSE(run(keys().type(text), 0));
    EXPECT_TRUE(portal().calls.isEmpty());
    EXPECT_TRUE(portal().keys.isEmpty());
    EXPECT_TRUE(hooks.isEmpty());
}

TEST_F(PortalSyntheticKeysOnPrivateBus, ChordsAreSentAsTheLayoutsKeysyms)
{
    constexpr quint32 control = 0xffe3, shift = 0xffe1, v = 0x76, insert = 0xff63, left = 0xff51, right = 0xff53;
    struct Row
    {
        const char *what;
        // Holds a function and not a task, so building the table sends nothing; a call starts only
        // when its row is run.
        std::function<QCoro::Task<bool>(PortalSyntheticKeys &)> call;
        QStringList keys;
    };
    const Row rows[] = {
        {"Ctrl+V", [](auto &k) { return k.paste(PasteChord::controlV); },
         QStringList{keysym(control, true), keysym(v, true), keysym(v, false), keysym(control, false)}},
        {"Ctrl+Shift+V", [](auto &k) { return k.paste(PasteChord::controlShiftV); },
         QStringList{keysym(control, true), keysym(shift, true), keysym(v, true), keysym(v, false),
                     keysym(shift, false), keysym(control, false)}},
        {"Shift+Insert", [](auto &k) { return k.paste(PasteChord::shiftInsert); },
         QStringList{keysym(shift, true), keysym(insert, true), keysym(insert, false), keysym(shift, false)}},
        {"Shift held over two Lefts", [](auto &k) { return k.selectLeft(2); },
         QStringList{keysym(shift, true), keysym(left, true), keysym(left, false), keysym(left, true),
                     keysym(left, false), keysym(shift, false)}},
        {"Right", [](auto &k) { return k.collapseRight(); }, taps({right})},
    };
    // Answered late, as the desktop's portal answers: no key of a chord may overtake another.
    portal().answersKeysLater = true;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        portal().keys.clear();
        hooks.clear();
        EXPECT_TRUE(run(row.call(keys()), int(row.keys.size())));
        EXPECT_EQ(portal().keys, row.keys);
        EXPECT_EQ(hooks, QStringList({"on", "off"}));
    }
    EXPECT_EQ(portal().overlappingKeys, 0);
    EXPECT_FALSE(run(keys().selectLeft(0), 0));
}

TEST_F(PortalSyntheticKeysOnPrivateBus, ARefusedSessionSendsNothingAndPostsNoMore)
{
    portal().refusedAt = QStringLiteral("Start");
    EXPECT_FALSE(run(keys().type(QStringLiteral("Hallo")), 0));
    // canPost() was true before any session was asked for; a refusal turns it off. The paste after
    // it fails without asking the user again, which is why CreateSession is counted once.
    EXPECT_FALSE(keys().canPost());
    EXPECT_FALSE(run(keys().paste(PasteChord::controlV), 0));
    EXPECT_TRUE(portal().keys.isEmpty());
    EXPECT_TRUE(hooks.isEmpty());
    EXPECT_EQ(portal().calls.count("CreateSession"), 1);
}

} // namespace
} // namespace quillstead
