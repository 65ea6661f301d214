#pragma once

#include <QString>
#include <QStringList>

namespace quillstead {

// The user-defaults keys the coordinator reads and writes.
namespace CoordinatorKeys {

inline const QString skipAssistantSetup = QStringLiteral("Quillstead.account.skipAssistantSetup");
inline const QString waitlistedForBox = QStringLiteral("Quillstead.account.waitlistedForBox");
inline const QString tourSeen = QStringLiteral("helpers.tour.v1.seen");
inline const QString dictationHotkeyShown = QStringLiteral("Quillstead.education.dictationHotkeyShown");
// The completion flag of an older version, kept for no account.
inline const QString legacyDidCompleteOnboarding = QStringLiteral("didCompleteOnboarding");
inline const QString emailFooterEnabled = QStringLiteral("quillstead.email.footer_enabled");
inline const QString emailFormatting = QStringLiteral("quillstead.email.formatting");
// The onboarding consent to read the user's accounts (true when never written), and a consent
// value the server has not stored yet.
inline const QString contextGatherConsent = QStringLiteral("quillstead.contextGather.onboardingConsent");
inline const QString contextGatherPendingConsent = QStringLiteral("quillstead.contextGather.pendingConsent");

// The per-account latches, saved at sign-out and restored at that account's next sign-in; in order.
inline const QStringList accountLatchKeys{skipAssistantSetup, waitlistedForBox, tourSeen, dictationHotkeyShown};

} // namespace CoordinatorKeys

} // namespace quillstead
