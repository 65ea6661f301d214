/*
 * Defines the settings keys as fixed strings, and the list of those that belong to one account.
 * Stored values are found by this exact text, so changing a string cuts the code off from what was
 * saved under the old one.
 */
#include "app/Services/Onboarding/CoordinatorKeys.h"

namespace quillstead::CoordinatorKeys {

const QString skipAssistantSetup = QStringLiteral("Quillstead.account.skipAssistantSetup");
const QString waitlistedForBox = QStringLiteral("Quillstead.account.waitlistedForBox");
const QString tourSeen = QStringLiteral("helpers.tour.v1.seen");
const QString dictationHotkeyShown = QStringLiteral("Quillstead.education.dictationHotkeyShown");
// OnboardingProgressStore::migrateLegacy() reads this key and removes it when it is present.
const QString legacyDidCompleteOnboarding = QStringLiteral("didCompleteOnboarding");
const QString emailFooterEnabled = QStringLiteral("quillstead.email.footer_enabled");
const QString emailFormatting = QStringLiteral("quillstead.email.formatting");
const QString contextGatherConsent = QStringLiteral("quillstead.contextGather.onboardingConsent");
const QString contextGatherPendingConsent = QStringLiteral("quillstead.contextGather.pendingConsent");
// After the keys it lists: a namespace's variables are initialised in the order they are defined.
const QStringList accountLatchKeys{skipAssistantSetup, waitlistedForBox, tourSeen, dictationHotkeyShown};

} // namespace quillstead::CoordinatorKeys
