#pragma once

#include "core/Services/Keychain/KeychainCondition.h"
#include "platform/Keychain/KeyringTool.h"

#include <QString>

namespace quillstead {

// What the person reads when the keyring cannot keep their sign-in, or cannot give it back, with the way
// on for a Linux desktop. Pure.
namespace KeyringCopy {

inline const QString notRemembered = QStringLiteral("Your sign-in won't be remembered on this computer");
inline const QString cannotRead = QStringLiteral("Ondi can't read your sign-in");
inline const QString tryAgain = QStringLiteral("Try again");
inline const QString dismiss = QStringLiteral("Dismiss keyring notice");

// What the keyring did, as the strip tells it.
struct Situation
{
    KeychainCondition condition = KeychainCondition::unknown;
    // The keyring could not be read and this run holds no sign-in: one may be in it (locked at login).
    bool signInUnread = false;
    // The desktop's keyring program, named only where it is installed.
    KeyringTool tool = KeyringTool::none;
    // The person chose Try again and the keyring failed again.
    bool stillFailing = false;
};

// The strip's title; its body: what happened and what to do, empty where there is nothing to tell.
QString title(const Situation &situation);
QString body(const Situation &situation);
// Whether trying again can help (the person can unlock, make or wake their keyring).
bool offersTryAgain(KeychainCondition condition);
// What a chat turn says instead of a reply while the sign-in cannot be read from the keyring.
QString turnWithoutSignIn(KeychainCondition condition);

} // namespace KeyringCopy

} // namespace quillstead
