#pragma once

#include "app/Services/Omi/OmiBluetoothService.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace quillstead {

// What the wearable panel shows for one state of the wearable's service: the status row and the
// buttons under it. Settings panes of other systems have no counterpart here, so the states that
// would send the user there (radio off, access refused) offer no button.
struct WearablePanelPresentation
{
    enum class Action { pair, cancel, unpair, forget };
    enum class Tint { blue, green, orange, muted2 };
    struct Button
    {
        Action action;
        bool prominent = false;
        bool operator==(const Button &) const = default;
    };

    QString symbol;
    Tint tint = Tint::muted2;
    QString primary;
    QString secondary;
    QList<Button> buttons;

    // "Pair Omi…", "Cancel", "Unpair", "Forget".
    static QString title(Action action);
    static WearablePanelPresentation of(const OmiConnectionState &state, const std::optional<QString> &pairedName);
    // "87%", none without a reading.
    static std::optional<QString> batteryText(std::optional<int> level);
    static QColor color(Tint tint);

    bool operator==(const WearablePanelPresentation &) const = default;
};

namespace WearablePanelCopy {
inline const QString title = QStringLiteral("OMI WEARABLE");
inline const QString description = QStringLiteral(
    "Pair your Omi over Bluetooth to use the device button as a voice trigger from anywhere within Bluetooth range of "
    "this computer. Single-tap to talk; tap again or stop talking to end the turn. Tool calls auto-execute (no "
    "on-screen approval) — same toolset as the hotkey.");
inline const QString footnote = QStringLiteral(
    "Ondi starts using Bluetooth only when you pair — never during setup. While the Omi is paired with Ondi, its "
    "phone app can't connect to it: the Omi talks to one device at a time.");
} // namespace WearablePanelCopy

} // namespace quillstead
