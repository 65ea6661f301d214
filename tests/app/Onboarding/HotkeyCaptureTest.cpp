#include "app/Onboarding/HotkeyCapture.h"
#include "app/Onboarding/HotkeyCaptureMonitor.h"
#include "app/Onboarding/HotkeyKeycap.h"
#include "app/Onboarding/OnboardingControls.h"
#include "app/Services/Account/UserSettingsStore.h"
#include "app/Services/Voice/HotkeyBinding.h"
#include "app/Services/Voice/HotkeyService.h"
#include "core/Services/Config/NotificationHub.h"
#include "platform/Input/NativeKeyMap.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScriptedKeySource.h"
#include "tests/support/TempFixtures.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

using Outcomes = std::vector<std::string>;

std::string printedOutcome(const HotkeyCaptureOutcome &outcome)
{
    if (const auto *binding = std::get_if<HotkeyKeySpec::Binding>(&outcome))
        return std::to_string(binding->encoded);
    return "reject: " + std::get<HotkeyKeySpec::Reject>(outcome).message.toStdString();
}

// Read when a test runs: the message is another file's constant, which may not be made yet when this
// file's globals are.
std::string typingRejection()
{
    return "reject: " + HotkeyKeySpec::typingKeyMessage.toStdString();
}

// The US keyboard's scan code of a stored key code.
quint32 scanOf(quint16 keyCode)
{
    for (const auto &[scan, key] : FixedNativeKeyMap::usPcKeyboard()) {
        if (key.keyCode == keyCode)
            return scan;
    }
    return 0;
}

struct Press
{
    quint16 keyCode; // stored code; 0xFFFF: a key the layout names nothing
    bool down;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    bool autoRepeat = false;
};

// A shown window with a focused text field; key events are sent to the field as the window
// forwards them, carrying the native scan code the capture reads.
class CaptureHarness
{
public:
    explicit CaptureHarness(std::map<quint32, NativeKeyMap::Key> layout = FixedNativeKeyMap::usPcKeyboard(),
                            HotkeyService *hotkeys = nullptr)
        : monitor(std::make_shared<FixedNativeKeyMap>(std::move(layout)), hotkeys)
    {
        auto *column = new QVBoxLayout(&window);
        field = new QLineEdit(&window);
        column->addWidget(field);
        window.show();
        field->setFocus();
    }

    // Sends a key event to the field; whether the field typed it.
    bool send(const Press &press)
    {
        const quint32 scan = press.keyCode == 0xFFFF ? 135 : scanOf(press.keyCode);
        const int qtKey = HotkeyKeySpec::isModifierKeyCode(press.keyCode) ? Qt::Key_Alt : Qt::Key_K;
        const QString text = HotkeyKeySpec::isModifierKeyCode(press.keyCode) ? QString() : QStringLiteral("k");
        QKeyEvent event(press.down ? QEvent::KeyPress : QEvent::KeyRelease, qtKey, press.modifiers, scan, 0, 0, text,
                        press.autoRepeat);
        const QString before = field->text();
        QApplication::sendEvent(field, &event);
        return field->text() != before;
    }
    Outcomes run(const std::vector<Press> &presses)
    {
        Outcomes seen;
        monitor.start([&seen](const HotkeyCaptureOutcome &outcome) { seen.push_back(printedOutcome(outcome)); });
        for (const Press &press : presses)
            send(press);
        monitor.stop();
        return seen;
    }

    QWidget window;
    QLineEdit *field;
    HotkeyCaptureMonitor monitor;
};

struct CaptureCase
{
    const char *name;
    std::vector<Press> presses;
    Outcomes expected;
};

constexpr quint16 rightOption = 61, leftCommand = 55, leftShift = 56, capsLock = 57, leftOption = 58, leftControl = 59,
                  keyK = 40, keyA = 0, f5 = 96, escape = 53;

TEST(HotkeyCaptureMonitorTest, OutcomesOfKeySequences)
{
    const std::vector<CaptureCase> cases{
        {"right option alone", {{rightOption, true}, {rightOption, false}}, {"61"}},
        {"command then K, command released after",
         {{leftCommand, true, Qt::MetaModifier},
          {keyK, true, Qt::MetaModifier},
          {keyK, false, Qt::MetaModifier},
          {leftCommand, false}},
         {"296"}},
        {"control and option together",
         {{leftControl, true, Qt::ControlModifier},
          {leftOption, true, Qt::ControlModifier | Qt::AltModifier},
          {leftOption, false, Qt::ControlModifier},
          {leftControl, false}},
         {}},
        {"caps lock on the way down", {{capsLock, true}}, {"57"}},
        {"shift with F5 keeps shift", {{leftShift, true, Qt::ShiftModifier}, {f5, true, Qt::ShiftModifier}}, {"608"}},
        {"shift with A types text",
         {{leftShift, true, Qt::ShiftModifier}, {keyA, true, Qt::ShiftModifier}},
         {typingRejection()}},
        {"escape", {{escape, true}}, {typingRejection()}},
        {"escape with command", {{escape, true, Qt::MetaModifier}}, {typingRejection()}},
        {"auto-repeats change nothing",
         {{leftCommand, true, Qt::MetaModifier},
          {keyK, true, Qt::MetaModifier},
          {keyK, true, Qt::MetaModifier, true},
          {keyK, true, Qt::MetaModifier, true}},
         {"296"}},
        {"a key the codes cannot name", {{0xFFFF, true, Qt::ControlModifier}}, {typingRejection()}},
    };
    for (const CaptureCase &c : cases) {
        CaptureHarness harness;
        EXPECT_EQ(harness.run(c.presses), c.expected) << c.name;
    }
}

// AltGr (a level shift on this layout) types text: refused, on its own or after another modifier.
TEST(HotkeyCaptureMonitorTest, LevelShiftKeysAreRefused)
{
    auto layout = FixedNativeKeyMap::usPcKeyboard();
    layout[scanOf(rightOption)].shiftsLevel = true;
    CaptureHarness harness(layout);
    EXPECT_EQ(harness.run({{rightOption, true}, {rightOption, false}}), Outcomes{typingRejection()});
    EXPECT_EQ(harness.run({{leftControl, true}, {rightOption, true}, {rightOption, false}, {leftControl, false}}),
              Outcomes{typingRejection()});
}

// Key presses never reach the focused field while capturing, and do once it closes; modifier
// changes always pass on.
TEST(HotkeyCaptureMonitorTest, SwallowsKeyPressesAndPassesModifiers)
{
    CaptureHarness harness;
    int modifierEventsAtField = 0;
    struct Counter : QObject
    {
        int *count;
        bool eventFilter(QObject *, QEvent *event) override
        {
            const auto *key = dynamic_cast<QKeyEvent *>(event);
            if (key && key->key() == Qt::Key_Alt)
                ++*count;
            return false;
        }
    } counter;
    counter.count = &modifierEventsAtField;
    harness.field->installEventFilter(&counter);

    harness.monitor.start([](const HotkeyCaptureOutcome &) {});
    EXPECT_TRUE(harness.monitor.isOpen());
    EXPECT_FALSE(harness.send({keyK, true}));
    harness.send({rightOption, true});
    harness.send({rightOption, false});
    EXPECT_EQ(modifierEventsAtField, 2);
    QKeyEvent shortcut(QEvent::ShortcutOverride, Qt::Key_K, Qt::ControlModifier, scanOf(keyK), 0, 0);
    shortcut.ignore();
    EXPECT_TRUE(QApplication::sendEvent(harness.field, &shortcut) && shortcut.isAccepted())
        << "a shortcut override is claimed, so no shortcut fires";
    harness.monitor.stop();
    EXPECT_TRUE(harness.send({keyK, true}));
    EXPECT_EQ(harness.field->text(), QStringLiteral("k"));
}

// A modifier change propagating through the widgets is fed to the machine once.
TEST(HotkeyCaptureMonitorTest, PropagatedModifierEventCountsOnce)
{
    CaptureHarness harness;
    Outcomes seen;
    harness.monitor.start([&](const HotkeyCaptureOutcome &outcome) { seen.push_back(printedOutcome(outcome)); });
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier, scanOf(rightOption), 0, 0);
    down.ignore(); // unaccepted: the application passes it to the parent, through the filter again
    QApplication::sendEvent(harness.field, &down);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier, scanOf(rightOption), 0, 0);
    up.ignore();
    QApplication::sendEvent(harness.field, &up);
    EXPECT_EQ(seen, Outcomes{"61"});
}

class CaptureWithServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        binding = std::make_unique<HotkeyBinding>(temp.store(), settings);
        service = std::make_unique<HotkeyService>(keys, *binding, clock, hub);
        service->onPress = [this](HotkeyMode, bool) { ++presses; };
        ASSERT_TRUE(service->install());
    }

    // A key that is not a modifier alone is taken once its trial grab is answered, a turn later.
    static void answerTrialGrabs()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    test::ScopedTempDefaults temp;
    test::ManualClock clock;
    test::ScriptedKeySource keys;
    NotificationHub hub;
    UserSettingsStore settings{temp.store()};
    std::unique_ptr<HotkeyBinding> binding;
    std::unique_ptr<HotkeyService> service;
    int presses = 0;
};

// While open the bound keys reach the capture and start no turn; a key another client holds is
// refused with its label; closing restores the hot keys.
TEST_F(CaptureWithServiceTest, PausesTheHotKeysAndRefusesTakenKeys)
{
    keys.refusals[{f5, 0}] = 10;
    CaptureHarness harness(FixedNativeKeyMap::usPcKeyboard(), service.get());
    Outcomes seen;
    harness.monitor.start([&](const HotkeyCaptureOutcome &outcome) { seen.push_back(printedOutcome(outcome)); });
    EXPECT_TRUE(service->captureOpen());
    keys.modifier(rightOption, GlobalKeySource::option);
    keys.modifier(rightOption, 0);
    harness.send({rightOption, true});
    harness.send({rightOption, false});
    harness.send({f5, true});
    harness.send({f5, false});
    harness.send({97, true}); // F6: free
    answerTrialGrabs();
    EXPECT_EQ(seen, (Outcomes{"61", "reject: F5 is taken by another app — pick another.", "97"}));
    EXPECT_EQ(presses, 0);
    harness.monitor.stop();
    EXPECT_FALSE(service->captureOpen());
    keys.modifier(rightOption, GlobalKeySource::option);
    EXPECT_EQ(presses, 1);
}

// The gesture step's panel: collisions name the other key and store nothing; an accepted key is
// stored and dismisses; the key the target already has dismisses and stores nothing new.
TEST_F(CaptureWithServiceTest, KeyChangePanelOutcomes)
{
    struct Case
    {
        const char *name;
        KeyChangeTarget target;
        std::vector<Press> presses;
        std::optional<QString> rejected;
        quint16 keyCode, dictationKeyCode;
        bool dismissed;
    };
    const std::vector<Case> cases{
        {"right option as dictation",
         KeyChangeTarget::dictation,
         {{rightOption, true}, {rightOption, false}},
         QStringLiteral("Right Alt is already your Ondi key — pick another."),
         61,
         54,
         false},
        {"right command as the assistant key",
         KeyChangeTarget::ask,
         {{54, true}, {54, false}},
         QStringLiteral("Right Super is already your dictation key — pick another."),
         61,
         54,
         false},
        {"the assistant key it has",
         KeyChangeTarget::ask,
         {{rightOption, true}, {rightOption, false}},
         {},
         61,
         54,
         true},
        {"F5 as dictation", KeyChangeTarget::dictation, {{f5, true}}, {}, 61, 96, true},
        {"a letter", KeyChangeTarget::ask, {{keyA, true}}, QString(HotkeyKeySpec::typingKeyMessage), 61, 54, false},
    };
    for (const Case &c : cases) {
        binding->update(61);
        binding->updateDictation(54);
        bool dismissed = false;
        QWidget host;
        auto *panel = new KeyChangePanel(
            *binding, c.target, [&] { dismissed = true; }, &host,
            new HotkeyCaptureMonitor(std::make_shared<FixedNativeKeyMap>(FixedNativeKeyMap::usPcKeyboard()),
                                     service.get(), &host));
        host.show();
        CaptureHarness keysOnly; // a focused field to type into
        keysOnly.window.hide();
        ASSERT_TRUE(panel->monitor().isOpen()) << c.name;
        for (const Press &press : c.presses)
            keysOnly.send(press);
        answerTrialGrabs();
        EXPECT_EQ(panel->rejected(), c.rejected) << c.name;
        EXPECT_EQ(binding->keyCode(), c.keyCode) << c.name;
        EXPECT_EQ(binding->dictationKeyCode(), c.dictationKeyCode) << c.name;
        EXPECT_EQ(dismissed, c.dismissed) << c.name;
        host.hide();
        EXPECT_FALSE(panel->monitor().isOpen()) << c.name;
    }
    EXPECT_EQ(KeyChangePanel::promptText(KeyChangeTarget::ask),
              QStringLiteral("Press the key or combo you want to use for Ondi…"));
}

TEST_F(CaptureWithServiceTest, HotkeyCaptureStates)
{
    std::vector<quint16> offered;
    std::optional<QString> answer = QStringLiteral("no thanks");
    int primary = 0;
    QObject monitorOwner; // a monitor given to the control stays the caller's; it outlives the control
    HotkeyCapture capture(
        *binding,
        [&](quint16 code) {
            offered.push_back(code);
            return answer;
        },
        [&] { ++primary; }, std::nullopt, nullptr,
        new HotkeyCaptureMonitor(std::make_shared<FixedNativeKeyMap>(FixedNativeKeyMap::usPcKeyboard()), service.get(),
                                 &monitorOwner));
    capture.show();
    auto *primaryButton = capture.findChild<OnbButton *>(QStringLiteral("capturePrimary"));
    ASSERT_NE(primaryButton, nullptr);
    EXPECT_EQ(primaryButton->titleLabel()->text(), QStringLiteral("Use Right Alt"));
    primaryButton->click();
    EXPECT_EQ(primary, 1);

    capture.findChild<QPushButton *>(QStringLiteral("captureTryAnother"))->click();
    EXPECT_TRUE(capture.isCapturing());
    CaptureHarness keysOnly;
    keysOnly.send({keyA, true});
    EXPECT_EQ(capture.rejected(), HotkeyKeySpec::typingKeyMessage);
    keysOnly.send({f5, true});
    answerTrialGrabs();
    EXPECT_EQ(capture.rejected(), QStringLiteral("no thanks"));
    EXPECT_TRUE(capture.isCapturing());
    answer.reset();
    keysOnly.send({97, true});
    answerTrialGrabs();
    EXPECT_FALSE(capture.isCapturing());
    EXPECT_FALSE(capture.rejected());
    EXPECT_EQ(offered, (std::vector<quint16>{96, 97}));
    EXPECT_FALSE(capture.monitor().isOpen());

    capture.startCapture();
    capture.hide();
    EXPECT_FALSE(capture.isCapturing());
    EXPECT_FALSE(capture.monitor().isOpen());
    EXPECT_FALSE(service->captureOpen());
}

TEST(HotkeyKeycapTest, CentreOfEachKind)
{
    const struct
    {
        quint16 code;
        std::optional<QString> symbol;
        QString centre;
    } cases[] = {
        {63, QStringLiteral("globe"), {}},
        {61, QStringLiteral("option"), QStringLiteral("Alt")},
        {54, QStringLiteral("command"), QStringLiteral("Super")},
        {57, QStringLiteral("capslock"), QStringLiteral("⇪")},
        {296, {}, QStringLiteral("Super+K")},
        {96, {}, QStringLiteral("F5")},
    };
    for (const auto &c : cases) {
        HotkeyKeycap cap(c.code, 96);
        EXPECT_EQ(cap.symbol(), c.symbol) << c.code;
        if (!c.centre.isEmpty()) {
            EXPECT_EQ(cap.centreText(), c.centre) << c.code;
        }
        EXPECT_EQ(cap.width(), 96);
        // The drop shadow fades out inside the widget: its bottom row draws nothing.
        QImage drawn(cap.size(), QImage::Format_ARGB32);
        drawn.fill(Qt::transparent);
        cap.render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
        int inked = 0;
        for (int x = 0; x < drawn.width(); ++x)
            inked += qAlpha(drawn.pixel(x, drawn.height() - 1)) > 0;
        EXPECT_EQ(inked, 0) << c.code;
    }
}

} // namespace
