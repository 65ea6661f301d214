/*
 * Gathers what decides whether a hold key can fire (key source, KDE or not, Right Alt's role) and
 * tests a chord against it. The test takes the desktop as a parameter, so it can be asked about a
 * desktop other than the running one.
 */
#include "platform/Input/HoldKeyReach.h"

#include "core/Services/Diagnostics/Logger.h"
#include "platform/Input/KeyboardLayout.h"

#include <QGuiApplication>
#include <QStringList>

#include <algorithm>

namespace quillstead::HoldKeyReach {

Desktop desktopOf(GlobalKeySource::Kind source, const QString &currentDesktop, bool rightAltIsAltGr)
{
    const QStringList names = currentDesktop.split(u':', Qt::SkipEmptyParts);
    // The variable is a colon-separated list, so each entry is compared whole: "ubuntu:GNOME"
    // gives false, "kde" gives true.
    const bool kde = std::any_of(names.begin(), names.end(), [](const QString &name) {
        return name.trimmed().compare(QLatin1String("KDE"), Qt::CaseInsensitive) == 0;
    });
    return {source, kde, rightAltIsAltGr};
}

const Desktop &current()
{
    static const Desktop desktop = [] {
        const auto layout = KeyboardLayout::compile(KeyboardLayoutRules::desktopNames());
        // A layout that does not compile counts as one where Right Alt is plain Alt.
        const Desktop made = desktopOf(
            GlobalKeySource::kindFor(QGuiApplication::platformName(), !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")),
            qEnvironmentVariable("XDG_CURRENT_DESKTOP"), layout && layout->rightAltIsAltGr());
        qCInfo(Log::hotkey, "hold keys: KDE portal %s, Right Alt is %s on this layout",
               made.kde && made.source == GlobalKeySource::Kind::portal ? "yes" : "no",
               made.rightAltIsAltGr ? "AltGr" : "Right Alt");
        return made;
    }();
    return desktop;
}

std::optional<Why> unreachable(const KeyChord &chord, const Desktop &desktop)
{
    if (!chord.modifiers.isEmpty())
        return std::nullopt;
    if (chord.key == XKB_KEY_Alt_R && desktop.rightAltIsAltGr && desktop.source != GlobalKeySource::Kind::none)
        return Why::rightAltIsAltGr;
    // Both conditions are needed: on KDE with X11 grabs, Super alone counts as reachable.
    if ((chord.key == XKB_KEY_Super_L || chord.key == XKB_KEY_Super_R) && desktop.kde
        && desktop.source == GlobalKeySource::Kind::portal)
        return Why::superAloneOnKde;
    return std::nullopt;
}

} // namespace quillstead::HoldKeyReach
