/*
 * Picks the desktop program to name for looking after a keyring. installed() gathers the facts,
 * looking for executables and .desktop files and reading the session's desktop names. choose()
 * decides from those three values alone, without touching the disk or the environment, and answers
 * none when no tool fits.
 */
#include "platform/Keychain/KeyringTool.h"

#include <QStandardPaths>
#include <QStringList>

#include <algorithm>

namespace quillstead {

namespace {

// Desktops whose keyring is GNOME Keyring, which Passwords and Keys looks after.
const QStringList gnomeKeyringDesktops
    = {QStringLiteral("gnome"), QStringLiteral("unity"),  QStringLiteral("cinnamon"), QStringLiteral("mate"),
       QStringLiteral("xfce"),  QStringLiteral("budgie"), QStringLiteral("pantheon"), QStringLiteral("lxde")};

// One hit is enough; the .desktop files are looked up only when no executable was found.
bool anyInstalled(const QStringList &programs, const QStringList &desktopFiles)
{
    return std::any_of(programs.cbegin(), programs.cend(),
                       [](const QString &program) { return !QStandardPaths::findExecutable(program).isEmpty(); })
        || std::any_of(desktopFiles.cbegin(), desktopFiles.cend(), [](const QString &file) {
               return !QStandardPaths::locate(QStandardPaths::ApplicationsLocation, file).isEmpty();
           });
}

} // namespace

KeyringTool KeyringToolRules::choose(const QString &currentDesktop, bool passwordsAndKeysInstalled,
                                     bool kdeWalletManagerInstalled)
{
    // "ubuntu:GNOME" becomes {"ubuntu", "gnome"}, matching the lower-case names compared below; an
    // unset variable gives an empty list.
    const QStringList desktops = currentDesktop.toLower().split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // KDE is tested first, so it wins over a GNOME-family name in the same list.
    if (desktops.contains(QStringLiteral("kde")))
        return kdeWalletManagerInstalled ? KeyringTool::kdeWalletManager : KeyringTool::none;
    const bool gnomeKeyring = std::any_of(desktops.cbegin(), desktops.cend(),
                                          [](const QString &name) { return gnomeKeyringDesktops.contains(name); });
    if (gnomeKeyring)
        return passwordsAndKeysInstalled ? KeyringTool::passwordsAndKeys : KeyringTool::none;
    // For an unrecognised desktop, exactly one installed tool is named; with both or neither there
    // is no basis for a choice.
    if (passwordsAndKeysInstalled != kdeWalletManagerInstalled)
        return passwordsAndKeysInstalled ? KeyringTool::passwordsAndKeys : KeyringTool::kdeWalletManager;
    return KeyringTool::none;
}

KeyringTool KeyringTools::installed()
{
    const bool seahorse
        = anyInstalled({QStringLiteral("seahorse")}, {QStringLiteral("org.gnome.seahorse.Application.desktop")});
    const bool kwallet = anyInstalled(
        {QStringLiteral("kwalletmanager5"), QStringLiteral("kwalletmanager")},
        {QStringLiteral("org.kde.kwalletmanager5.desktop"), QStringLiteral("org.kde.kwalletmanager.desktop")});
    return KeyringToolRules::choose(qEnvironmentVariable("XDG_CURRENT_DESKTOP"), seahorse, kwallet);
}

} // namespace quillstead
