#include "app/Services/Account/KeyringCopy.h"

namespace quillstead::KeyringCopy {

namespace {
// The last words held together, so a wrapped body never ends on "Ondi." alone.
const QString forNow = QStringLiteral(" You stay signed in until you quit\u00a0Ondi.");
} // namespace

QString body(KeychainCondition condition)
{
    switch (condition) {
    case KeychainCondition::unknown:
    case KeychainCondition::kept:
        return {};
    case KeychainCondition::locked:
        return QStringLiteral("Unlock your keyring, then choose Try again: answer its unlock prompt, or open "
                              "Passwords and Keys, select the Login keyring and choose Unlock.")
            + forNow;
    case KeychainCondition::noKeyring:
        return QStringLiteral("Your keyring has no Login keyring to keep it in. Open Passwords and Keys, create a "
                              "password keyring named Login, then choose Try again.")
            + forNow;
    case KeychainCondition::refusing:
        return QStringLiteral("Your keyring refused to store it. Check in Passwords and Keys (or KDE Wallet) that "
                              "your keyring is set up and unlocked, then choose Try again.")
            + forNow;
    case KeychainCondition::silent:
        return QStringLiteral("Your keyring isn't answering. It may be waiting on an unlock prompt behind another "
                              "window: answer it, then choose Try again.")
            + forNow;
    case KeychainCondition::inMemory:
        return QStringLiteral("This desktop has no keyring service to keep it. Install GNOME Keyring or KDE Wallet "
                              "to stay signed in between sessions.")
            + forNow;
    }
    return {};
}

bool offersTryAgain(KeychainCondition condition)
{
    return condition == KeychainCondition::locked || condition == KeychainCondition::noKeyring
        || condition == KeychainCondition::refusing || condition == KeychainCondition::silent;
}

} // namespace quillstead::KeyringCopy
