#pragma once

#include "core/Services/Keychain/KeychainCondition.h"

#include <QString>

namespace quillstead {

// What the person reads when the keyring cannot keep their sign-in, with the way on for a Linux
// desktop. Pure.
namespace KeyringCopy {

inline const QString notRemembered = QStringLiteral("Your sign-in won't be remembered on this computer");
inline const QString tryAgain = QStringLiteral("Try again");
inline const QString dismiss = QStringLiteral("Dismiss keyring notice");

// The line under the title: what happened and what to do; empty where the keyring keeps the sign-in.
QString body(KeychainCondition condition);
// Whether trying again can help (the person can unlock, make or wake their keyring).
bool offersTryAgain(KeychainCondition condition);

} // namespace KeyringCopy

} // namespace quillstead
