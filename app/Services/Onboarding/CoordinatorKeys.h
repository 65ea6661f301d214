#pragma once

#include <QString>
#include <QStringList>

namespace quillstead {

// The user-defaults keys the coordinator reads and writes.
namespace CoordinatorKeys {

// Defined in the source file: an inline QString is initialised at start by every file that includes this.
extern const QString skipAssistantSetup;
extern const QString waitlistedForBox;
extern const QString tourSeen;
extern const QString dictationHotkeyShown;
// The completion flag of an older version, kept for no account.
extern const QString legacyDidCompleteOnboarding;
extern const QString emailFooterEnabled;
extern const QString emailFormatting;
// The onboarding consent to read the user's accounts (true when never written), and a consent
// value the server has not stored yet.
extern const QString contextGatherConsent;
extern const QString contextGatherPendingConsent;

// The per-account latches, saved at sign-out and restored at that account's next sign-in; in order.
extern const QStringList accountLatchKeys;

} // namespace CoordinatorKeys

} // namespace quillstead
