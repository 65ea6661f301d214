/*
 * Puts together the sentences about a keyring that fails to keep or give back the sign-in. For a
 * failing keyring body() joins up to three parts: statement() says what happened, advice() says
 * what to do with the installed tool, and forNow closes the text while a sign-in is held. The
 * parts carry their own blanks and punctuation, so a changed wording must keep them. The functions
 * depend on their arguments alone and hold no state.
 */
#include "app/Services/Account/KeyringCopy.h"

namespace quillstead::KeyringCopy {

namespace {

// The last words held together, so a wrapped body never ends on "Ondi." alone.
const QString forNow = QStringLiteral(" You stay signed in until you quit\u00a0Ondi.");
// Takes the place of the ". " after a statement: it opens with a comma and ends in a blank, ready
// for the advice. Only the locked and silent statements use it.
const QString notYet = QStringLiteral(", so Ondi can't use your sign-in or open your chat history yet. ");

// Each variant ends on Try again, which must stay the same words as tryAgain in the header.
QString unlock(KeyringTool tool)
{
    switch (tool) {
    case KeyringTool::passwordsAndKeys:
        return QStringLiteral("Answer its unlock prompt, or open Passwords and Keys, select the Login keyring and "
                              "choose Unlock; then choose Try again.");
    case KeyringTool::kdeWalletManager:
        return QStringLiteral("Answer its unlock prompt, or open KDE Wallet Manager and open your wallet; then "
                              "choose Try again.");
    case KeyringTool::none:
        break;
    }
    return QStringLiteral("Answer its unlock prompt, then choose Try again.");
}

QString checkSetUp(KeyringTool tool)
{
    switch (tool) {
    case KeyringTool::passwordsAndKeys:
        return QStringLiteral("Check in Passwords and Keys that your Login keyring is set up and unlocked, then "
                              "choose Try again.");
    case KeyringTool::kdeWalletManager:
        return QStringLiteral("Check in KDE Wallet Manager that your wallet is set up and open, then choose Try "
                              "again.");
    case KeyringTool::none:
        break;
    }
    return QStringLiteral("Check that your keyring is set up and unlocked, then choose Try again.");
}

// The text without a tool asks for a Login keyring, in line with statement(), which says wallet
// only for kdeWalletManager.
QString makeCollection(KeyringTool tool)
{
    switch (tool) {
    case KeyringTool::passwordsAndKeys:
        return QStringLiteral("Open Passwords and Keys, create a password keyring named Login, then choose Try "
                              "again.");
    case KeyringTool::kdeWalletManager:
        return QStringLiteral("Open KDE Wallet Manager, create a wallet, then choose Try again.");
    case KeyringTool::none:
        break;
    }
    return QStringLiteral("Create a password keyring named Login, then choose Try again.");
}

// What happened, up to the advice.
QString statement(const Situation &s)
{
    switch (s.condition) {
    case KeychainCondition::locked:
        return (s.stillFailing ? QStringLiteral("Your keyring is still locked")
                               : QStringLiteral("Your keyring is locked"))
            + (s.signInUnread ? notYet : QStringLiteral(". "));
    case KeychainCondition::silent:
        return (s.stillFailing ? QStringLiteral("Your keyring still isn't answering")
                               : QStringLiteral("Your keyring isn't answering"))
            + (s.signInUnread ? notYet : QStringLiteral(". "));
    case KeychainCondition::refusing:
        // A repeated refusal reads the same whether the sign-in was to be read or stored, so
        // signInUnread is not looked at.
        if (s.stillFailing)
            return QStringLiteral("Your keyring refused again. ");
        return s.signInUnread ? QStringLiteral("Your keyring refused to give Ondi your sign-in. ")
                              : QStringLiteral("Your keyring refused to store it. ");
    // The "it" in this sentence is the sign-in named in the title, so it needs the title above it.
    // A first failure with kdeWalletManager gives "Your keyring has no wallet to keep it in. ".
    case KeychainCondition::noKeyring: {
        const QString where
            = s.tool == KeyringTool::kdeWalletManager ? QStringLiteral("wallet") : QStringLiteral("Login keyring");
        return (s.stillFailing ? QStringLiteral("Your keyring still has no ") : QStringLiteral("Your keyring has no "))
            + where + QStringLiteral(" to keep it in. ");
    }
    // body() returns before calling this for these three; listing them keeps the switch complete
    // without a default label.
    case KeychainCondition::unknown:
    case KeychainCondition::kept:
    case KeychainCondition::inMemory:
        break;
    }
    return {};
}

QString advice(const Situation &s)
{
    switch (s.condition) {
    case KeychainCondition::locked:
        return unlock(s.tool);
    // The tool plays no part here: a keyring that does not answer gets the same advice whatever is
    // installed.
    case KeychainCondition::silent:
        return QStringLiteral("It may be waiting on an unlock prompt behind another window: answer it, then choose "
                              "Try again.");
    case KeychainCondition::refusing:
        return checkSetUp(s.tool);
    case KeychainCondition::noKeyring:
        return makeCollection(s.tool);
    case KeychainCondition::unknown:
    case KeychainCondition::kept:
    case KeychainCondition::inMemory:
        break;
    }
    return {};
}

} // namespace

QString title(const Situation &situation)
{
    return situation.signInUnread ? cannotRead : notRemembered;
}

QString body(const Situation &situation)
{
    switch (situation.condition) {
    case KeychainCondition::unknown:
    case KeychainCondition::kept:
        return {};
    // There is nothing to unlock or retry, so this text goes past statement() and advice() and
    // does not mention Try again, which agrees with offersTryAgain().
    case KeychainCondition::inMemory:
        return QStringLiteral("This desktop has no keyring service to keep it. Install GNOME Keyring or KDE Wallet "
                              "to stay signed in between sessions.")
            + forNow;
    // A first failure with a locked keyring, no tool and a sign-in held gives "Your keyring is
    // locked. Answer its unlock prompt, then choose Try again. You stay signed in until you quit
    // Ondi."
    case KeychainCondition::locked:
    case KeychainCondition::silent:
    case KeychainCondition::refusing:
    case KeychainCondition::noKeyring:
        break;
    }
    // Without a sign-in in memory there is nothing to stay signed in with.
    return statement(situation) + advice(situation) + (situation.signInUnread ? QString() : forNow);
}

// These four are the conditions for which body() tells the person to choose Try again. Change both
// together, or the text and the offer disagree.
bool offersTryAgain(KeychainCondition condition)
{
    return condition == KeychainCondition::locked || condition == KeychainCondition::noKeyring
        || condition == KeychainCondition::refusing || condition == KeychainCondition::silent;
}

QString turnWithoutSignIn(KeychainCondition condition)
{
    switch (condition) {
    case KeychainCondition::locked:
        return QStringLiteral("Ondi can't read your sign-in while your keyring is locked. Unlock it, choose Try "
                              "again at the top of the window, then ask again.");
    case KeychainCondition::silent:
        return QStringLiteral("Ondi can't read your sign-in: your keyring isn't answering. Answer its unlock "
                              "prompt, choose Try again at the top of the window, then ask again.");
    case KeychainCondition::unknown:
    case KeychainCondition::kept:
    case KeychainCondition::inMemory:
    case KeychainCondition::noKeyring:
    case KeychainCondition::refusing:
        break;
    }
    // Serves unknown, kept and inMemory too, so a turn without a sign-in gets a text whatever the
    // condition is.
    return QStringLiteral("Ondi can't read your sign-in from your keyring. Once it is set up and unlocked, choose "
                          "Try again at the top of the window, then ask again.");
}

} // namespace quillstead::KeyringCopy
