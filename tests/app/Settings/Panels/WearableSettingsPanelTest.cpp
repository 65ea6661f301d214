/*
 * Checks the wearable panel in three layers. A table covers the pure mapping from connection state
 * and paired name to symbol, two lines of text and buttons. The panel is then joined to the real
 * Bluetooth service over a scripted radio, so that clicks travel through the service and come back
 * as new text. Last, the panel stands alone: states are handed to it and its action requests are
 * collected, which shows that it asks for changes and leaves them to others.
 */
#include "app/Settings/Panels/WearableSettingsPanel.h"

#include "tests/support/AccessibleNameAudit.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScriptedWearableCentral.h"
#include "tests/support/TempFixtures.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;
using Case = OmiConnectionState::Case;
using P = WearablePanelPresentation;
using Action = P::Action;

namespace {

// Reduces the buttons to their actions in display order, so a comparison catches a wrong order as
// well as a wrong set.
QList<Action> actions(const P &shown)
{
    QList<Action> out;
    for (const auto &button : shown.buttons)
        out << button.action;
    return out;
}

} // namespace

// State and paired name are varied separately, because the name alone decides some results:
// failed, idle and disconnected offer forget only with a name, and idle shows the name in place of
// "Not paired".
TEST(WearablePanelPresentation, EveryStateHasItsSymbolLinesAndButtons)
{
    const std::optional<QString> paired = QStringLiteral("Omi DevKit 2");
    const std::optional<QString> none;
    const struct
    {
        const char *name;
        // A failure's text matters too. "Connect failed" adds nothing to the line, another reason
        // is appended after a colon, and the service's unsupported message replaces both lines and
        // takes the pair button away.
        OmiConnectionState state;
        std::optional<QString> pairedName;
        QString symbol;
        QString primary;
        QString secondary;
        // In the order shown. An empty list means that the panel offers nothing to press, as when
        // the radio is off or permission is missing.
        QList<Action> buttons;
    } rows[] = {
        {"connecting",
         OmiConnectionState::connecting("Omi"),
         paired,
         "antenna.radiowaves.left.and.right",
         "Connecting to Omi…",
         "Negotiating audio + button services",
         {Action::cancel}},
        {"connected",
         OmiConnectionState::connected("Omi DevKit 2"),
         paired,
         "dot.radiowaves.left.and.right",
         "Omi DevKit 2",
         "Single-tap the button to talk",
         {Action::unpair}},
        {"failedPaired",
         OmiConnectionState::failed("Connect failed"),
         paired,
         "exclamationmark.triangle",
         "Couldn't connect to your Omi",
         "Click Pair Omi… to try again",
         {Action::pair, Action::forget}},
        {"failedWithAReason",
         OmiConnectionState::failed("The device stopped answering"),
         none,
         "exclamationmark.triangle",
         "Couldn't connect to your Omi: The device stopped answering",
         "Click Pair Omi… to try again",
         {Action::pair}},
        {"unsupportedOffersNoPairing",
         OmiConnectionState::failed(OmiBluetoothService::unsupportedMessage),
         none,
         "exclamationmark.triangle",
         "This computer has no Bluetooth Ondi can use",
         "Connect a Bluetooth adapter to pair an Omi",
         {}},
        {"unsupportedPairedCanForget",
         OmiConnectionState::failed(OmiBluetoothService::unsupportedMessage),
         paired,
         "exclamationmark.triangle",
         "This computer has no Bluetooth Ondi can use",
         "Connect a Bluetooth adapter to pair an Omi",
         {Action::forget}},
        {"poweredOffHasNoPaneToOpen",
         OmiConnectionState::of(Case::poweredOff),
         paired,
         "bolt.slash",
         "Bluetooth radio is off",
         "Turn Bluetooth on in your desktop's Bluetooth settings",
         {}},
        {"unauthorizedHasNoPaneToOpen",
         OmiConnectionState::of(Case::unauthorized),
         none,
         "lock.fill",
         "Ondi needs Bluetooth permission",
         "Allow Bluetooth for your account in the desktop's settings",
         {}},
        {"scanning",
         OmiConnectionState::of(Case::scanning),
         none,
         "antenna.radiowaves.left.and.right",
         "Scanning…",
         "Hold your Omi nearby",
         {Action::cancel}},
        {"idlePaired",
         OmiConnectionState::of(Case::idle),
         paired,
         "circle.dashed",
         "Omi DevKit 2",
         "Idle — waiting to reconnect",
         {Action::pair, Action::forget}},
        {"idleNotPaired",
         OmiConnectionState::of(Case::idle),
         none,
         "circle.dashed",
         "Not paired",
         "Pair to use as a voice trigger",
         {Action::pair}},
        {"disconnectedPaired",
         OmiConnectionState::of(Case::disconnected),
         paired,
         "circle.dashed",
         "Disconnected",
         "Will reconnect automatically when in range",
         {Action::pair, Action::forget}},
        {"disconnectedForgotten",
         OmiConnectionState::of(Case::disconnected),
         none,
         "circle.dashed",
         "Disconnected",
         "Will reconnect automatically when in range",
         {Action::pair}},
    };
    for (const auto &row : rows) {
        const P shown = P::of(row.state, row.pairedName);
        EXPECT_EQ(shown.symbol, row.symbol) << row.name;
        EXPECT_EQ(shown.primary, row.primary) << row.name;
        EXPECT_EQ(shown.secondary, row.secondary) << row.name;
        EXPECT_EQ(actions(shown), row.buttons) << row.name;
        // Pair is the one action drawn as prominent; the others must stay plain, whatever the
        // state.
        for (const auto &button : shown.buttons)
            EXPECT_EQ(button.prominent, button.action == Action::pair) << row.name;
    }
    EXPECT_EQ(P::batteryText(87), QStringLiteral("87%"));
    // An unknown level gives no text at all, not "0%".
    EXPECT_EQ(P::batteryText(std::nullopt), std::nullopt);
}

TEST(WearableSettingsPanel, PairingAndCancellingGoThroughTheService)
{
    ScopedTempDefaults defaults;
    ManualClock clock;
    // Only looks at the radio, which the service owns once it is made. It stays null until the
    // service first asks for one, so it also tells whether that happened.
    ScriptedWearableCentral *central = nullptr;
    OmiBluetoothService omi(defaults.store(), clock, [&central] {
        auto made = std::make_unique<ScriptedWearableCentral>();
        central = made.get();
        return made;
    });
    // The factory function returns a plain pointer, so the test takes ownership. Declared after
    // the service, the panel is destroyed before it.
    std::unique_ptr<WearableSettingsPanel> owned(makeWearableSettingsPanel(omi));
    WearableSettingsPanel &panel = *owned;
    panel.show();
    EXPECT_TRUE(everyInteractiveWidgetIsNamed(&panel));
    // Looks the label up on each call, so it reads the text of the moment and does not depend on
    // the panel keeping the same label.
    auto primary = [&] { return panel.findChild<QLabel *>(QStringLiteral("omiPrimary"))->text(); };
    auto visible = [&](Action action) { return !panel.button(action)->isHidden(); };

    // A fresh installation: nothing but "Pair Omi…", no battery, and no radio brought up.
    EXPECT_EQ(primary(), QStringLiteral("Not paired"));
    EXPECT_TRUE(visible(Action::pair));
    EXPECT_FALSE(visible(Action::forget) || visible(Action::cancel) || visible(Action::unpair));
    EXPECT_TRUE(panel.findChild<QLabel *>(QStringLiteral("omiBattery"))->isHidden());
    // Showing the panel must not create the radio; that waits until the user asks to pair.
    EXPECT_FALSE(omi.hasCentral());

    // The click goes to the service, which starts scanning, and the panel has the new state by the
    // time click() returns.
    panel.button(Action::pair)->click();
    EXPECT_EQ(primary(), QStringLiteral("Scanning…"));
    EXPECT_TRUE(visible(Action::cancel));
    EXPECT_FALSE(visible(Action::pair));

    panel.button(Action::cancel)->click();
    // Lets queued events run, so that the state after the cancel is checked once they are handled.
    QCoreApplication::processEvents();
    EXPECT_EQ(primary(), QStringLiteral("Not paired"));
    EXPECT_TRUE(visible(Action::pair));
    // The pairing did go through the factory, so the texts above came from a service with a radio
    // behind it.
    ASSERT_NE(central, nullptr);
}

TEST(WearableSettingsPanel, TheBatteryStaysAfterADisconnectionAndUnpairAsksTheService)
{
    // No service here: present() supplies the state, and the signal is the only way out.
    WearableSettingsPanel panel;
    QList<Action> asked;
    QObject::connect(&panel, &WearableSettingsPanel::actionRequested, [&asked](Action a) { asked << a; });
    // Disconnected, yet with a last known level of 41, which must stay visible. The name makes the
    // forget button available.
    panel.present(OmiConnectionState::of(Case::disconnected), QStringLiteral("Omi"), 41);
    panel.show();
    auto *battery = panel.findChild<QLabel *>(QStringLiteral("omiBattery"));
    EXPECT_FALSE(battery->isHidden());
    EXPECT_EQ(battery->text(), QStringLiteral("41%"));
    panel.button(Action::forget)->click();
    // A connected device offers unpair in place of forget, so the state has to change before the
    // second click.
    panel.present(OmiConnectionState::connected(QStringLiteral("Omi")), QStringLiteral("Omi"), 41);
    panel.button(Action::unpair)->click();
    // Each click asks exactly once, and forget and unpair arrive as different requests.
    EXPECT_EQ(asked, (QList<Action>{Action::forget, Action::unpair}));
}
