#pragma once

#include <QString>

namespace quillstead {

// The desktop's own program for looking after its keyring, which the keyring strip names where it is
// installed: GNOME's "Passwords and Keys" (seahorse), KDE's "KDE Wallet Manager".
enum class KeyringTool { none, passwordsAndKeys, kdeWalletManager };

namespace KeyringToolRules {

// The program to name on a desktop (XDG_CURRENT_DESKTOP, names joined by ':'): the desktop's own
// where it is installed; on a desktop of neither kind the one installed, if only one is. A program
// of the other desktop looks after another keyring, so it is never named.
KeyringTool choose(const QString &currentDesktop, bool passwordsAndKeysInstalled, bool kdeWalletManagerInstalled);

} // namespace KeyringToolRules

namespace KeyringTools {

// Looks for the programs on PATH and their .desktop files in the application folders, then chooses by
// this session's desktop. Touches the disk: never on the GUI thread.
KeyringTool installed();

} // namespace KeyringTools

} // namespace quillstead
