#include "platform/Input/X11GlobalKeySource.h"
#include "tests/support/GrabAnswers.h"
#include "tests/support/StoppedXServer.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/ThreadWakeUps.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

// Last: X11's macros would clash with what comes before.
#include "tests/support/XTestKeyboard.h"

using namespace quillstead;

namespace {

#ifdef QUILLSTEAD_HAVE_X11

constexpr quint32 owner = 0x51535854;

class X11GlobalKeySourceUnderX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!test::XTestKeyboard::isPrivateDisplay())
            GTEST_SKIP() << "presses keys: runs only on a private virtual X server (scripts/keys-xvfb)";
        ASSERT_TRUE(keyboard.isOpen());
        source = std::make_unique<X11GlobalKeySource>();
        ASSERT_TRUE(source->isOpen());
        QObject::connect(source.get(), &GlobalKeySource::modifierChanged, [this](Keysym key, KeyModifiers flags) {
            modifiers.push_back({key, flags});
        });
        QObject::connect(source.get(), &GlobalKeySource::hotKey, [this](quint32 who, quint32 id, bool pressed) {
            hotKeys.push_back({who, id, pressed});
        });
        QObject::connect(source.get(), &GlobalKeySource::keyDown,
                         [this](Keysym key, KeyModifiers) { keyDowns.push_back(key); });
        ASSERT_TRUE(source->install());
        settle(); // the feeds are selected on the display thread
    }

    // Waits for the display thread's reports, then a little longer for any extra one.
    template <typename List>
    bool waitFor(const List &list, std::size_t count)
    {
        const bool reached = test::processEventsUntil([&] { return list.size() >= count; }, 3000);
        test::processEventsUntil([] { return false; }, 50);
        return reached;
    }

    // Returns once the display thread has run everything posted to it before (its queue is in order).
    void settle()
    {
        bool answered = false;
        source->sampleKey(XKB_KEY_Escape, [&](std::optional<bool>) { answered = true; });
        ASSERT_TRUE(test::processEventsUntil([&] { return answered; }, 3000));
    }

    test::XTestKeyboard keyboard;
    std::unique_ptr<X11GlobalKeySource> source;
    std::vector<std::pair<Keysym, KeyModifiers>> modifiers;
    std::vector<std::tuple<quint32, quint32, bool>> hotKeys;
    std::vector<Keysym> keyDowns;
};

// The application builds its source before the first frame and installs it after.
TEST(X11GlobalKeySourceOpeningUnderX11, TheDisplayConnectionAndItsThreadWaitForTheFirstCall)
{
    if (!test::XTestKeyboard::isPrivateDisplay())
        GTEST_SKIP() << "opens the display: runs only on a private virtual X server (scripts/keys-xvfb)";
    const QString thread = QStringLiteral("quillstead-keys");
    X11GlobalKeySource source;
    EXPECT_EQ(test::wakeUpsOf(thread), -1);
    ASSERT_TRUE(source.isOpen());
    EXPECT_TRUE(test::processEventsUntil([&] { return test::wakeUpsOf(thread) >= 0; }, 3000));
}

TEST_F(X11GlobalKeySourceUnderX11, RightAltGivesOnePressAndOneRelease)
{
    keyboard.press("RALT");
    keyboard.release("RALT");
    ASSERT_TRUE(waitFor(modifiers, 2));
    EXPECT_EQ(
        modifiers,
        (std::vector<std::pair<Keysym, KeyModifiers>>{{XKB_KEY_Alt_R, {KeyModifiers::alt}}, {XKB_KEY_Alt_R, {}}}));
    EXPECT_TRUE(hotKeys.empty());
}

TEST_F(X11GlobalKeySourceUnderX11, CapsLockFollowsTheLockNotTheKey)
{
    keyboard.press("CAPS");
    keyboard.release("CAPS");
    ASSERT_TRUE(waitFor(modifiers, 1));
    keyboard.press("CAPS");
    keyboard.release("CAPS");
    ASSERT_TRUE(waitFor(modifiers, 2));
    EXPECT_EQ(modifiers,
              (std::vector<std::pair<Keysym, KeyModifiers>>{{XKB_KEY_Caps_Lock, {KeyModifiers::capsLock}},
                                                            {XKB_KEY_Caps_Lock, {}}}));
}

TEST_F(X11GlobalKeySourceUnderX11, FiveHasTwoGrabsAndAnotherClientIsRefusedWithoutDying)
{
    ASSERT_EQ(test::grabAnswer(*source, owner, 1, XKB_KEY_F5, {}), GlobalKeySource::ok);
    ASSERT_EQ(test::grabAnswer(*source, owner, 2, XKB_KEY_F5, {KeyModifiers::alt}), GlobalKeySource::ok);

    keyboard.press("FK05");
    keyboard.release("FK05");
    keyboard.press("LALT");
    keyboard.press("FK05");
    keyboard.release("FK05");
    keyboard.release("LALT");
    ASSERT_TRUE(waitFor(hotKeys, 4));
    EXPECT_EQ(hotKeys,
              (std::vector<std::tuple<quint32, quint32, bool>>{
                  {owner, 1, true}, {owner, 1, false}, {owner, 2, true}, {owner, 2, false}}));

    // The server refuses a second client's grab of the same key: an answer, not an exit.
    X11GlobalKeySource other;
    ASSERT_TRUE(other.isOpen());
    EXPECT_EQ(test::grabAnswer(other, owner, 1, XKB_KEY_F5, {}), 10 /* BadAccess */);
    EXPECT_EQ(test::grabAnswer(other, owner, 2, XKB_KEY_F6, {}), GlobalKeySource::ok);
}

TEST_F(X11GlobalKeySourceUnderX11, AModifierLetGoWhileAHotKeyIsHeldIsReleased)
{
    ASSERT_EQ(test::grabAnswer(*source, owner, 1, XKB_KEY_F5, {KeyModifiers::alt}), GlobalKeySource::ok);

    keyboard.press("LALT");
    keyboard.press("FK05");
    keyboard.release("LALT");
    keyboard.release("FK05");
    ASSERT_TRUE(waitFor(hotKeys, 2));
    ASSERT_TRUE(waitFor(modifiers, 2));
    EXPECT_EQ(
        modifiers,
        (std::vector<std::pair<Keysym, KeyModifiers>>{{XKB_KEY_Alt_L, {KeyModifiers::alt}}, {XKB_KEY_Alt_L, {}}}));
}

TEST_F(X11GlobalKeySourceUnderX11, EscapeIsGrabbedOnlyWhileRegistered)
{
    const KeyModifiers masks[]
        = {{}, {KeyModifiers::super}, {KeyModifiers::alt}, {KeyModifiers::control}, {KeyModifiers::shift}};
    quint32 id = 1;
    for (const KeyModifiers mask : masks)
        ASSERT_EQ(test::grabAnswer(*source, owner, id++, XKB_KEY_Escape, mask), GlobalKeySource::ok) << mask.bits;
    source->setKeyMonitored(XKB_KEY_Escape, true);
    settle();
    keyboard.press("ESC");
    keyboard.release("ESC");
    ASSERT_TRUE(waitFor(hotKeys, 2));
    EXPECT_EQ(std::get<1>(hotKeys.front()), 1u);
    EXPECT_EQ(keyDowns, std::vector<Keysym>{XKB_KEY_Escape}) << "the monitor sees the grabbed key too";

    X11GlobalKeySource other;
    EXPECT_EQ(test::grabAnswer(other, owner, 9, XKB_KEY_Escape, {}), 10) << "held while registered";
    for (quint32 i = 1; i <= 5; ++i)
        source->unregisterHotKey(owner, i);
    settle();
    keyboard.press("ESC");
    keyboard.release("ESC");
    ASSERT_TRUE(waitFor(keyDowns, 2)) << "released under the grab, so this press is no auto-repeat";
    EXPECT_EQ(hotKeys.size(), 2u);
    EXPECT_EQ(test::grabAnswer(other, owner, 9, XKB_KEY_Escape, {}), GlobalKeySource::ok) << "free once unregistered";
}

// A stalled display holds no caller up. Once it answers, the grab kept is answered and held, one let
// go or replaced meanwhile is not held, and only the newest wish of an id is answered.
TEST_F(X11GlobalKeySourceUnderX11, AStoppedServerHoldsUpNoCallAndKeepsNoGrabLetGo)
{
    std::vector<std::tuple<quint32, quint32, int>> answers;
    QObject::connect(source.get(), &GlobalKeySource::grabAnswered, [&](quint32 who, quint32 id, int status) {
        answers.push_back({who, id, status});
    });
    test::StoppedXServer stopped;
    ASSERT_TRUE(stopped.isStopped());
    stopped.letGoAfter(std::chrono::seconds(10));
    source->registerHotKey(owner, 1, XKB_KEY_F5, {}); // F5: kept
    source->registerHotKey(owner, 2, XKB_KEY_F6, {}); // F6: let go before the answer
    source->unregisterHotKey(owner, 2);
    source->registerHotKey(owner, 3, XKB_KEY_F7, {}); // F7, then F8 in its place
    source->registerHotKey(owner, 3, XKB_KEY_F8, {});
    ASSERT_FALSE(stopped.waitedOn()) << "a call waited on the stopped display";
    test::processEventsUntil([] { return false; }, 300);
    EXPECT_TRUE(answers.empty()) << "nothing is answered while the display is stopped";
    stopped.resume();
    settle();
    test::processEventsUntil([&] { return answers.size() >= 2; }, 5000);
    test::processEventsUntil([] { return false; }, 50); // room for a wrong third answer
    EXPECT_EQ(answers,
              (std::vector<std::tuple<quint32, quint32, int>>{{owner, 1, GlobalKeySource::ok},
                                                              {owner, 3, GlobalKeySource::ok}}));

    X11GlobalKeySource other;
    ASSERT_TRUE(other.isOpen());
    EXPECT_EQ(test::grabAnswer(other, owner, 9, XKB_KEY_F6, {}), GlobalKeySource::ok) << "F6 was let go";
    EXPECT_EQ(test::grabAnswer(other, owner, 10, XKB_KEY_F7, {}), GlobalKeySource::ok) << "F7 was replaced";
    EXPECT_EQ(test::grabAnswer(other, owner, 11, XKB_KEY_F5, {}), 10) << "F5 is held";
    EXPECT_EQ(test::grabAnswer(other, owner, 12, XKB_KEY_F8, {}), 10) << "F8 is held";
}

TEST_F(X11GlobalKeySourceUnderX11, SamplesTheKeyboard)
{
    std::vector<std::optional<bool>> answers;
    const auto ask
        = [&](Keysym key) { source->sampleKey(key, [&](std::optional<bool> down) { answers.push_back(down); }); };
    keyboard.press("RCTL");
    ask(XKB_KEY_Control_R);
    ASSERT_TRUE(waitFor(answers, 1));
    keyboard.release("RCTL");
    ask(XKB_KEY_Control_R);
    ask(XKB_KEY_Caps_Lock);
    ask(XKB_KEY_XF86Fn);
    ASSERT_TRUE(waitFor(answers, 4));
    EXPECT_EQ(answers, (std::vector<std::optional<bool>>{true, false, std::nullopt, std::nullopt}));
}

#endif

} // namespace
