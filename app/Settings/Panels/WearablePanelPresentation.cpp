/*
 * Translates a connection state and an optional paired name into the symbol, tint, two lines of
 * text and buttons of the wearable panel. It holds no state and calls nothing on the service, so
 * equal inputs give equal presentations that can be compared with ==. The panel calls of() for the
 * row, then color() and batteryText() for the values it paints, while title() names its buttons.
 */
#include "app/Settings/Panels/WearablePanelPresentation.h"

#include "ui/DesignTokens.h"

namespace quillstead {

namespace {

using Action = WearablePanelPresentation::Action;
using Tint = WearablePanelPresentation::Tint;
using Button = WearablePanelPresentation::Button;
using Case = OmiConnectionState::Case;

// The flag marks the prominent button. WearableSettingsPanel matches these entries by action alone
// and sets prominence on its own buttons, so a change of a flag has to be made in both places.
const Button pairButton{Action::pair, true};
const Button forgetButton{Action::forget, false};
const Button cancelButton{Action::cancel, false};

// Forget needs a stored pairing to act on, so it is listed only when there is one; Pair comes
// first in either case.
QList<Button> pairThenForget(bool paired)
{
    return paired ? QList<Button>{pairButton, forgetButton} : QList<Button>{pairButton};
}

} // namespace

QString WearablePanelPresentation::title(Action action)
{
    switch (action) {
    case Action::pair:
        return QStringLiteral("Pair Omi…");
    case Action::cancel:
        return QStringLiteral("Cancel");
    case Action::unpair:
        return QStringLiteral("Unpair");
    case Action::forget:
        return QStringLiteral("Forget");
    }
    // Reached only by a value outside the enumeration; it gives an empty title.
    return {};
}

// The meaning of state.text depends on the kind: it is put after "Connecting to " while
// connecting, is the whole first line when connected, and is the reason after a failure. The other
// kinds ignore it.
WearablePanelPresentation WearablePanelPresentation::of(const OmiConnectionState &state,
                                                        const std::optional<QString> &pairedName)
{
    const bool paired = pairedName.has_value();
    switch (state.kind) {
    case Case::connecting:
        return {QStringLiteral("antenna.radiowaves.left.and.right"),
                Tint::blue,
                QStringLiteral("Connecting to ") + state.text + QStringLiteral("…"),
                QStringLiteral("Negotiating audio + button services"),
                {cancelButton}};
    // A live connection offers Unpair where the resting states offer Forget; the panel sends both
    // to the service's unpair().
    case Case::connected:
        return {QStringLiteral("dot.radiowaves.left.and.right"),
                Tint::green,
                state.text,
                QStringLiteral("Single-tap the button to talk"),
                {Button{Action::unpair, false}}};
    // A text of "Timed out", for example, gives "Couldn't connect to your Omi: Timed out", while
    // an empty text gives the sentence without a colon. The check for missing Bluetooth has to
    // come first, or its message would be shown as an ordinary reason with a Pair button.
    case Case::failed:
        // Pairing again cannot help where the computer has no Bluetooth; forgetting still can.
        if (state.text == OmiBluetoothService::unsupportedMessage)
            return {QStringLiteral("exclamationmark.triangle"), Tint::orange,
                    QStringLiteral("This computer has no Bluetooth Ondi can use"),
                    QStringLiteral("Connect a Bluetooth adapter to pair an Omi"),
                    paired ? QList<Button>{forgetButton} : QList<Button>{}};
        // The service's own fallback names no reason: "Failed: Connect failed" said the one fact twice.
        return {QStringLiteral("exclamationmark.triangle"), Tint::orange,
                state.text.isEmpty() || state.text == OmiBluetoothService::connectFailedMessage
                    ? QStringLiteral("Couldn't connect to your Omi")
                    : QStringLiteral("Couldn't connect to your Omi: ") + state.text,
                QStringLiteral("Click Pair Omi… to try again"), pairThenForget(paired)};
    case Case::poweredOff:
        return {QStringLiteral("bolt.slash"),
                Tint::orange,
                QStringLiteral("Bluetooth radio is off"),
                QStringLiteral("Turn Bluetooth on in your desktop's Bluetooth settings"),
                {}};
    case Case::unauthorized:
        return {QStringLiteral("lock.fill"),
                Tint::orange,
                QStringLiteral("Ondi needs Bluetooth permission"),
                QStringLiteral("Allow Bluetooth for your account in the desktop's settings"),
                {}};
    case Case::scanning:
        return {QStringLiteral("antenna.radiowaves.left.and.right"),
                Tint::blue,
                QStringLiteral("Scanning…"),
                QStringLiteral("Hold your Omi nearby"),
                {cancelButton}};
    // A paired device shows its own name here and can be forgotten; without one the row invites
    // the user to pair.
    case Case::idle:
        if (paired)
            return {QStringLiteral("circle.dashed"),
                    Tint::muted2,
                    *pairedName,
                    QStringLiteral("Idle — waiting to reconnect"),
                    {pairButton, forgetButton}};
        return {QStringLiteral("circle.dashed"),
                Tint::muted2,
                QStringLiteral("Not paired"),
                QStringLiteral("Pair to use as a voice trigger"),
                {pairButton}};
    case Case::disconnected:
        return {QStringLiteral("circle.dashed"), Tint::muted2, QStringLiteral("Disconnected"),
                QStringLiteral("Will reconnect automatically when in range"), pairThenForget(paired)};
    }
    // Each case above returns. A new connection state needs its own branch, because reaching this
    // point is undefined behaviour in a release build.
    Q_UNREACHABLE();
}

// A reading of 0 is still a reading and gives "0%"; only a missing one gives no text. The number
// is not clamped.
std::optional<QString> WearablePanelPresentation::batteryText(std::optional<int> level)
{
    if (!level)
        return std::nullopt;
    return QString::number(*level) + u'%';
}

QColor WearablePanelPresentation::color(Tint tint)
{
    switch (tint) {
    case Tint::blue:
        return AppColor::link();
    case Tint::green:
        return AppColor::positiveFg();
    case Tint::orange:
        return AppColor::warnFg();
    case Tint::muted2:
        return AppColor::muted2();
    }
    // A value outside the enumeration falls back to the tint that a presentation has by default.
    return AppColor::muted2();
}

} // namespace quillstead
