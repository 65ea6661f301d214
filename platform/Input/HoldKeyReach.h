#pragma once

#include "platform/Input/GlobalKeySource.h"
#include "platform/Input/KeyChord.h"

#include <QString>

#include <optional>

// Keys a desktop accepts as an application's global key and then never delivers: a binding to one
// looks taken and never fires, so the application must say so, and must not make one its default.
namespace quillstead::HoldKeyReach {

enum class Why {
    superAloneOnKde, // KDE's global shortcuts never fire on the Super key alone
    rightAltIsAltGr, // the layout makes Right Alt AltGr, which types characters
};

struct Desktop
{
    GlobalKeySource::Kind source = GlobalKeySource::Kind::none;
    bool kde = false;
    bool rightAltIsAltGr = false;
    bool operator==(const Desktop &) const = default;
};

// `currentDesktop` is XDG_CURRENT_DESKTOP ("KDE", "ubuntu:GNOME").
Desktop desktopOf(GlobalKeySource::Kind source, const QString &currentDesktop, bool rightAltIsAltGr);
// This process's: its Qt platform, XDG_CURRENT_DESKTOP and the keyboard layout the desktop uses
// (KeyboardLayoutRules::desktopNames). Read once; main thread.
const Desktop &current();

// Why a binding never reaches the application on this desktop; none when it does.
std::optional<Why> unreachable(const KeyChord &chord, const Desktop &desktop);

} // namespace quillstead::HoldKeyReach
