/*
 * Drives hotkey capture from raw key events up to the widgets that store the chosen key.
 * CaptureHarness turns Press values into Qt key events carrying US scan codes, and its monitor
 * reports outcomes that the tests compare as printed strings, in order. CaptureWithServiceTest
 * adds a hotkey service on a scripted key source, so a test can feed the same key to the service
 * and to a focused field and see which one reacts. Non-modifier keys go through a trial grab
 * there, so the event loop must be run before their outcome is checked. The keycap tests stand
 * apart: they render text and widgets and examine pixels.
 */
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
#include <QGlyphRun>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

using Outcomes = std::vector<std::string>;

// A binding prints as its bare label and a refusal gets a "reject: " prefix, so one list of
// strings checks both the kind and the order of outcomes. The reject branch uses std::get, which
// throws if the variant holds neither alternative, instead of printing something misleading.
std::string printedOutcome(const HotkeyCaptureOutcome &outcome)
{
    if (const auto *binding = std::get_if<HotkeyKeySpec::Binding>(&outcome))
        return HotkeyKeySpec::label(binding->chord).toStdString();
    return "reject: " + std::get<HotkeyKeySpec::Reject>(outcome).message.toStdString();
}

// Read when a test runs: the message is another file's constant, which may not be made yet when this
// file's globals are.
std::string typingRejection()
{
    return "reject: " + HotkeyKeySpec::typingKeyMessage.toStdString();
}

// The US keyboard's scan code of a key.
quint32 scanOf(Keysym keyCode)
{
    // The table runs from scan code to key, so the reverse lookup is a linear search that takes
    // the first entry with this keysym.
    for (const auto &[scan, key] : FixedNativeKeyMap::usPcKeyboard()) {
        if (key.key == keyCode)
            return scan;
    }
    // A keysym the table lacks gives scan code 0, so the press is still sent, just without a code
    // the table knows.
    return 0;
}

// Tests build this by position, {key, down, modifiers, autoRepeat}, so the order of the fields
// matters.
struct Press
{
    Keysym keyCode; // 0: a key the layout names nothing
    bool down;
    // The modifier state the event itself reports. It is not derived from earlier presses in the
    // sequence, so a case that needs it has to spell it out on each event.
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    bool autoRepeat = false;
};

// A shown window with a focused text field; key events are sent to the field as the window
// forwards them, carrying the native scan code the capture reads.
class CaptureHarness
{
public:
    // The layout goes only to the monitor. Presses always take their scan code from the US table,
    // so a changed layout alters what a code means to the capture, not which code is sent.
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
        // Keysym 0 goes out as scan code 1, the code these tests use for a key without a name. It
        // skips scanOf, which would return 0.
        const quint32 scan = press.keyCode == 0 ? 1 : scanOf(press.keyCode);
        // Every modifier goes out as Qt::Key_Alt without text, and every other key as Qt::Key_K
        // with the text "k". An outcome such as "F5" or "Right Alt" can therefore come only from
        // the native scan code, and any non-modifier press that gets through would visibly type a
        // k.
        const int qtKey = HotkeyKeySpec::isModifierKeyCode(press.keyCode) ? Qt::Key_Alt : Qt::Key_K;
        const QString text = HotkeyKeySpec::isModifierKeyCode(press.keyCode) ? QString() : QStringLiteral("k");
        QKeyEvent event(press.down ? QEvent::KeyPress : QEvent::KeyRelease, qtKey, press.modifiers, scan, 0, 0, text,
                        press.autoRepeat);
        // Comparing the text before and after shows whether the event got past the capture and was
        // typed.
        const QString before = field->text();
        QApplication::sendEvent(field, &event);
        return field->text() != before;
    }
    // Opens the capture, plays the whole sequence and closes it again, so one harness can run
    // several sequences in turn. The callback refers to the local list, which is why the monitor
    // is stopped before the method returns.
    Outcomes run(const std::vector<Press> &presses)
    {
        Outcomes seen;
        monitor.start([&seen](const HotkeyCaptureOutcome &outcome) { seen.push_back(printedOutcome(outcome)); });
        for (const Press &press : presses)
            send(press);
        monitor.stop();
        return seen;
    }

    // The monitor is declared last and so is destroyed first, while the window and its field still
    // exist. The field is owned by the window through Qt's parent link.
    QWidget window;
    QLineEdit *field;
    HotkeyCaptureMonitor monitor;
};

struct CaptureCase
{
    const char *name;
    std::vector<Press> presses;
    // Outcomes in the order they are reported; an empty list means the sequence must report
    // nothing at all.
    Outcomes expected;
};

constexpr Keysym rightAlt = XKB_KEY_Alt_R, leftSuper = XKB_KEY_Super_L, leftShift = XKB_KEY_Shift_L,
                 capsLock = XKB_KEY_Caps_Lock, leftAlt = XKB_KEY_Alt_L, leftControl = XKB_KEY_Control_L,
                 keyK = XKB_KEY_k, keyA = XKB_KEY_a, f5 = XKB_KEY_F5, f6 = XKB_KEY_F6, escape = XKB_KEY_Escape;

TEST(HotkeyCaptureMonitorTest, OutcomesOfKeySequences)
{
    // A lone Right Alt is played as press and release, while Caps Lock must report on the press
    // alone. Control with Alt and no further key gives nothing. In the Super+K cases the later
    // releases or auto-repeats must not add a second entry. Shift is kept with F5 but refused with
    // A, because the latter is ordinary typing.
    const std::vector<CaptureCase> cases{
        {"right alt alone", {{rightAlt, true}, {rightAlt, false}}, {"Right Alt"}},
        {"super then K, super released after",
         {{leftSuper, true, Qt::MetaModifier},
          {keyK, true, Qt::MetaModifier},
          {keyK, false, Qt::MetaModifier},
          {leftSuper, false}},
         {"Super+K"}},
        {"control and alt together",
         {{leftControl, true, Qt::ControlModifier},
          {leftAlt, true, Qt::ControlModifier | Qt::AltModifier},
          {leftAlt, false, Qt::ControlModifier},
          {leftControl, false}},
         {}},
        {"caps lock on the way down", {{capsLock, true}}, {"Caps Lock"}},
        {"shift with F5 keeps shift",
         {{leftShift, true, Qt::ShiftModifier}, {f5, true, Qt::ShiftModifier}},
         {"Shift+F5"}},
        {"shift with A types text",
         {{leftShift, true, Qt::ShiftModifier}, {keyA, true, Qt::ShiftModifier}},
         {typingRejection()}},
        {"escape", {{escape, true}}, {typingRejection()}},
        {"escape with super", {{escape, true, Qt::MetaModifier}}, {typingRejection()}},
        {"auto-repeats change nothing",
         {{leftSuper, true, Qt::MetaModifier},
          {keyK, true, Qt::MetaModifier},
          {keyK, true, Qt::MetaModifier, true},
          {keyK, true, Qt::MetaModifier, true}},
         {"Super+K"}},
        {"a key the layout names nothing", {{0, true, Qt::ControlModifier}}, {typingRejection()}},
        // Named, but the stored codes that carry a binding to the account's other devices lack it.
        {"a key the stored codes lack",
         {{XKB_KEY_Menu, true, Qt::ControlModifier}},
         {"reject: " + HotkeyKeySpec::unstorableKeyMessage.toStdString()}},
    };
    for (const CaptureCase &c : cases) {
        // Each case gets a new harness, because several sequences end with keys still held and
        // that state must not leak into the next case.
        CaptureHarness harness;
        EXPECT_EQ(harness.run(c.presses), c.expected) << c.name;
    }
}

// AltGr (a level shift on this layout) types text: refused, on its own or after another modifier.
TEST(HotkeyCaptureMonitorTest, LevelShiftKeysAreRefused)
{
    auto layout = FixedNativeKeyMap::usPcKeyboard();
    // Only the monitor's copy of the layout is changed, so the same Right Alt scan code that
    // yields "Right Alt" elsewhere must now be refused.
    layout[scanOf(rightAlt)].shiftsLevel = true;
    CaptureHarness harness(layout);
    EXPECT_EQ(harness.run({{rightAlt, true}, {rightAlt, false}}), Outcomes{typingRejection()});
    // Four events give one refusal: neither the releases nor the Control held around the key add
    // an outcome. Running on the same harness also shows that the capture starts afresh after a
    // stop.
    EXPECT_EQ(harness.run({{leftControl, true}, {rightAlt, true}, {rightAlt, false}, {leftControl, false}}),
              Outcomes{typingRejection()});
}

// Key presses never reach the focused field while capturing, and do once it closes; modifier
// changes always pass on.
TEST(HotkeyCaptureMonitorTest, SwallowsKeyPressesAndPassesModifiers)
{
    CaptureHarness harness;
    int modifierEventsAtField = 0;
    // Counts the modifier events that reach the field itself, recognised by the Qt::Key_Alt that
    // send gives every modifier. Returning false lets each event continue to the field, so
    // counting does not change what is typed.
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
    harness.send({rightAlt, true});
    harness.send({rightAlt, false});
    // One press and one release, so two events; the swallowed K is no Qt::Key_Alt and would not be
    // counted either way.
    EXPECT_EQ(modifierEventsAtField, 2);
    QKeyEvent shortcut(QEvent::ShortcutOverride, Qt::Key_K, Qt::ControlModifier, scanOf(keyK), 0, 0);
    // A new key event starts out accepted, so the flag is cleared first; otherwise the check below
    // would pass even if nothing had claimed the event.
    shortcut.ignore();
    EXPECT_TRUE(QApplication::sendEvent(harness.field, &shortcut) && shortcut.isAccepted())
        << "a shortcut override is claimed, so no shortcut fires";
    harness.monitor.stop();
    EXPECT_TRUE(harness.send({keyK, true}));
    // A single k: the press sent during the capture left nothing behind, and only the one after
    // stop was typed.
    EXPECT_EQ(harness.field->text(), QStringLiteral("k"));
}

// A modifier change propagating through the widgets is fed to the machine once.
TEST(HotkeyCaptureMonitorTest, PropagatedModifierEventCountsOnce)
{
    CaptureHarness harness;
    Outcomes seen;
    harness.monitor.start([&](const HotkeyCaptureOutcome &outcome) { seen.push_back(printedOutcome(outcome)); });
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier, scanOf(rightAlt), 0, 0);
    down.ignore(); // unaccepted: the application passes it to the parent, through the filter again
    QApplication::sendEvent(harness.field, &down);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier, scanOf(rightAlt), 0, 0);
    up.ignore();
    QApplication::sendEvent(harness.field, &up);
    // Feeding the release twice could report the key twice, so the list must hold exactly one
    // entry.
    EXPECT_EQ(seen, Outcomes{"Right Alt"});
}

// Connects a real binding and service to a scripted key source, a manual clock and a temporary
// settings store. The presses counter shows whether the service acted on a key, whatever mode it
// reports.
class CaptureWithServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The service takes a reference to the binding, so the binding is made first. The press
        // handler is set before install, so no press can arrive without it.
        binding = std::make_unique<HotkeyBinding>(temp.store(), settings);
        service = std::make_unique<HotkeyService>(keys, *binding, clock, hub);
        service->onPress = [this](HotkeyMode, bool) { ++presses; };
        ASSERT_TRUE(service->install());
    }

    // A key that is not a modifier alone is taken once its trial grab is answered, a turn later.
    static void answerTrialGrabs()
    {
        // Several passes, so that work queued by the handlers of one pass is delivered as well.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // Declaration order matters: settings is initialised from temp, and the service refers to the
    // keys, clock, hub and binding. Members are destroyed in reverse, so the service goes first,
    // then the binding, then what they use.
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
    // Only F5 gets a refusal, so F6, pressed the same way below, shows the accepted case. It must
    // be in place before the press that triggers the trial grab.
    keys.refusals[{f5, 0}] = 10;
    CaptureHarness harness(FixedNativeKeyMap::usPcKeyboard(), service.get());
    Outcomes seen;
    harness.monitor.start([&](const HotkeyCaptureOutcome &outcome) { seen.push_back(printedOutcome(outcome)); });
    EXPECT_TRUE(service->captureOpen());
    // The same key is played along both paths: here through the service's own source, which must
    // not count a press while the capture is open, and below through the focused field, which must
    // report it.
    keys.modifier(rightAlt, {KeyModifiers::alt});
    keys.modifier(rightAlt, {});
    harness.send({rightAlt, true});
    harness.send({rightAlt, false});
    harness.send({f5, true});
    harness.send({f5, false});
    harness.send({f6, true}); // free
    answerTrialGrabs();
    // F5 and F6 are both pressed before any grab is answered, yet each gets its own outcome, in
    // the order pressed.
    EXPECT_EQ(seen, (Outcomes{"Right Alt", "reject: F5 is taken by another app — pick another.", "F6"}));
    EXPECT_EQ(presses, 0);
    harness.monitor.stop();
    EXPECT_FALSE(service->captureOpen());
    // The event that was ignored during the capture now counts once, which shows that closing gave
    // the keys back to the service.
    keys.modifier(rightAlt, {KeyModifiers::alt});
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
        // The message shown on the panel; empty when the key was accepted or was already the
        // target's own.
        std::optional<QString> rejected;
        KeyChord keyCode, dictationKeyCode;
        bool dismissed;
    };
    const std::vector<Case> cases{
        {"right alt as dictation",
         KeyChangeTarget::dictation,
         {{rightAlt, true}, {rightAlt, false}},
         QStringLiteral("Right Alt is already your Ondi key — pick another."),
         {rightAlt},
         {XKB_KEY_Super_R},
         false},
        {"right super as the assistant key",
         KeyChangeTarget::ask,
         {{XKB_KEY_Super_R, true}, {XKB_KEY_Super_R, false}},
         QStringLiteral("Right Super is already your dictation key — pick another."),
         {rightAlt},
         {XKB_KEY_Super_R},
         false},
        {"the assistant key it has",
         KeyChangeTarget::ask,
         {{rightAlt, true}, {rightAlt, false}},
         {},
         {rightAlt},
         {XKB_KEY_Super_R},
         true},
        {"F5 as dictation", KeyChangeTarget::dictation, {{f5, true}}, {}, {rightAlt}, {f5}, true},
        {"a letter",
         KeyChangeTarget::ask,
         {{keyA, true}},
         QString(HotkeyKeySpec::typingKeyMessage),
         {rightAlt},
         {XKB_KEY_Super_R},
         false},
    };
    for (const Case &c : cases) {
        // The rows share one binding, so both keys are reset each time. Without this, the F5
        // stored by the fourth row would still be the dictation key in the fifth, which expects
        // Right Super.
        binding->update({rightAlt});
        binding->updateDictation({XKB_KEY_Super_R});
        bool dismissed = false;
        QWidget host;
        // The panel and its monitor are both children of host, which deletes them at the end of
        // the pass. The dismissed flag is declared before host, so the callback's reference
        // outlives the panel.
        auto *panel = new KeyChangePanel(
            *binding, c.target, [&] { dismissed = true; }, &host,
            new HotkeyCaptureMonitor(std::make_shared<FixedNativeKeyMap>(FixedNativeKeyMap::usPcKeyboard()),
                                     service.get(), &host));
        host.show();
        CaptureHarness keysOnly; // a focused field to type into
        // Events are sent straight to the field, so its window need not be visible. This harness
        // never starts its own monitor; the panel's monitor has to pick the keys up although they
        // go to another window.
        keysOnly.window.hide();
        ASSERT_TRUE(panel->monitor().isOpen()) << c.name;
        for (const Press &press : c.presses)
            keysOnly.send(press);
        answerTrialGrabs();
        EXPECT_EQ(panel->rejected(), c.rejected) << c.name;
        EXPECT_EQ(binding->keyCode(), c.keyCode) << c.name;
        EXPECT_EQ(binding->dictationKeyCode(), c.dictationKeyCode) << c.name;
        EXPECT_EQ(dismissed, c.dismissed) << c.name;
        // Hiding the host must close the capture, even for rows whose key was refused and whose
        // panel is still waiting for another.
        host.hide();
        EXPECT_FALSE(panel->monitor().isOpen()) << c.name;
    }
    EXPECT_EQ(KeyChangePanel::promptText(KeyChangeTarget::ask),
              QStringLiteral("Press the key or combo you want to use for Ondi…"));
}

TEST_F(CaptureWithServiceTest, HotkeyCaptureStates)
{
    std::vector<KeyChord> offered;
    // What the owner's callback returns: a text refuses the offered key and is shown as the
    // reason, while no value accepts it.
    std::optional<QString> answer = QStringLiteral("no thanks");
    int primary = 0;
    QObject monitorOwner; // a monitor given to the control stays the caller's; it outlives the control
    HotkeyCapture capture(
        *binding,
        [&](const KeyChord &code) {
            offered.push_back(code);
            return answer;
        },
        [&] { ++primary; }, std::nullopt, nullptr,
        new HotkeyCaptureMonitor(std::make_shared<FixedNativeKeyMap>(FixedNativeKeyMap::usPcKeyboard()), service.get(),
                                 &monitorOwner));
    capture.show();
    auto *primaryButton = capture.findChild<OnbButton *>(QStringLiteral("capturePrimary"));
    ASSERT_NE(primaryButton, nullptr);
    // No test step has set a key yet, so the title shows the binding's starting key.
    EXPECT_EQ(primaryButton->titleLabel()->text(), QStringLiteral("Use Right Alt"));
    primaryButton->click();
    EXPECT_EQ(primary, 1);

    capture.findChild<QPushButton *>(QStringLiteral("captureTryAnother"))->click();
    EXPECT_TRUE(capture.isCapturing());
    CaptureHarness keysOnly;
    keysOnly.send({keyA, true});
    // A typing key is refused before the owner is asked, which is why A is absent from the offered
    // list checked below.
    EXPECT_EQ(capture.rejected(), HotkeyKeySpec::typingKeyMessage);
    keysOnly.send({f5, true});
    answerTrialGrabs();
    EXPECT_EQ(capture.rejected(), QStringLiteral("no thanks"));
    // An owner's refusal keeps the capture open, so F6 can be pressed next without starting again.
    EXPECT_TRUE(capture.isCapturing());
    answer.reset();
    keysOnly.send({f6, true});
    answerTrialGrabs();
    EXPECT_FALSE(capture.isCapturing());
    // Accepting F6 also clears the refusal left by F5.
    EXPECT_FALSE(capture.rejected());
    EXPECT_EQ(offered, (std::vector<KeyChord>{{f5}, {f6}}));
    EXPECT_FALSE(capture.monitor().isOpen());

    // Hiding in the middle of a capture must end it at all three levels: the control, its monitor
    // and the service, whose hot keys would otherwise stay paused.
    capture.startCapture();
    capture.hide();
    EXPECT_FALSE(capture.isCapturing());
    EXPECT_FALSE(capture.monitor().isOpen());
    EXPECT_FALSE(service->captureOpen());
}

TEST(HotkeyKeycapTest, CentreOfEachKind)
{
    // Modifier and Fn keys have a symbol name as well as a short word, while an ordinary key or a
    // combination has no symbol and shows its full label.
    const struct
    {
        KeyChord code;
        std::optional<QString> symbol;
        QString centre;
    } cases[] = {
        {{XKB_KEY_XF86Fn}, QStringLiteral("globe"), QStringLiteral("fn")},
        {{XKB_KEY_Alt_R}, QStringLiteral("option"), QStringLiteral("Alt")},
        {{XKB_KEY_Super_R}, QStringLiteral("command"), QStringLiteral("Super")},
        {{XKB_KEY_Caps_Lock}, QStringLiteral("capslock"), QStringLiteral("Caps")},
        {{XKB_KEY_k, {KeyModifiers::super}}, {}, QStringLiteral("Super+K")},
        {{XKB_KEY_F5}, {}, QStringLiteral("F5")},
    };
    for (const auto &c : cases) {
        HotkeyKeycap cap(c.code, 96);
        EXPECT_EQ(cap.symbol(), c.symbol) << HotkeyKeySpec::label(c.code).toStdString();
        if (!c.centre.isEmpty()) {
            EXPECT_EQ(cap.centreText(), c.centre) << HotkeyKeySpec::label(c.code).toStdString();
        }
        EXPECT_EQ(cap.width(), 96);
        // The drop shadow fades out inside the widget: its bottom row draws nothing.
        QImage drawn(cap.size(), QImage::Format_ARGB32);
        // A new QImage holds uninitialised memory, so it is cleared to transparent; after that,
        // any alpha above 0 was drawn by the cap.
        drawn.fill(Qt::transparent);
        // Passing only DrawChildren leaves out the window background, which would otherwise fill
        // the bottom row and hide what the shadow does there.
        cap.render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
        int inked = 0;
        for (int x = 0; x < drawn.width(); ++x)
            inked += qAlpha(drawn.pixel(x, drawn.height() - 1)) > 0;
        EXPECT_EQ(inked, 0) << HotkeyKeySpec::label(c.code).toStdString();
    }
}

// The rows of a picture with ink on them, top and bottom; {-1, -1} when it is blank.
std::pair<int, int> inkRows(const QString &text, const QFont &font)
{
    // Dark text on white, where a pixel counts as ink below mid grey, so faint antialiased edges
    // do not stretch the measured height.
    QImage picture(240, 120, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(picture.rect(), Qt::AlignCenter, text);
    painter.end();
    std::pair<int, int> rows{-1, -1};
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (qGray(picture.pixel(x, y)) < 128) {
                // The first inked row fixes the top and each later one moves the bottom: ink in
                // rows 40 to 69 gives {40, 69}. One dark pixel settles a row, hence the break.
                rows = {rows.first < 0 ? y : rows.first, y};
                break;
            }
        }
    }
    return rows;
}

// A key cap's text is drawn by the application's own faces at the letters' height: Caps Lock's ⇪,
// which the mono face lacks, once came from the system's fallback as a speck beside the words.
TEST(HotkeyKeycapTest, EveryModifiersCapIsDrawnInTheAppsFacesAtTheLettersHeight)
{
    const QFont face = KeycapLook::face(40);
    const QStringList ownFamilies = face.families();
    const auto [capTop, capBottom] = inkRows(QStringLiteral("A"), face);
    // A blank picture gives -1 for both rows and stops the test here, before its height is used as
    // the yardstick.
    ASSERT_GT(capBottom, capTop);
    for (const Keysym key :
         {XKB_KEY_Super_R, XKB_KEY_Shift_L, XKB_KEY_Caps_Lock, XKB_KEY_Alt_L, XKB_KEY_Control_L, XKB_KEY_XF86Fn}) {
        const QString cap = HotkeyHints::keycap(HotkeyKeySpec::label({key}));
        // Laying the text out makes Qt choose a font for each glyph, and each run then names the
        // face really used, not the one asked for. Glyph runs exist only after a line has been
        // created.
        QTextLayout layout(cap, face);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        for (const QGlyphRun &run : layout.glyphRuns())
            EXPECT_TRUE(ownFamilies.contains(run.rawFont().familyName()))
                << cap.toStdString() << " drawn in " << run.rawFont().familyName().toStdString();
        const auto [top, bottom] = inkRows(cap, face);
        // If the A spans 30 rows from top to bottom, the cap's text must span at least 24. A cap
        // that draws nothing spans 0 and fails.
        EXPECT_GE(bottom - top, (capBottom - capTop) * 0.8) << cap.toStdString();
    }
}

} // namespace
