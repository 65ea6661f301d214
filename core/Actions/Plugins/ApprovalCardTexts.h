#pragma once

// The words and choices of the vault and purchase cards: status words, the one-time-code key as it
// is sent, when a login may be saved, and which action row a purchase shows.

#include "core/Chat/Payloads/BrowserProposalPayloads.h"
#include "core/Chat/Payloads/VaultRequestProposalPayload.h"

#include <QString>

#include <optional>

namespace quillstead {

namespace VaultCardRules {

inline const QString savingText = QStringLiteral("Saving to your vault\u2026");
inline const QString savedText = QStringLiteral("Saved \u2014 Ondi is signing in.");
inline const QString totpWarning
    = QStringLiteral("TOTP secret should be the base32 setup key (A\u2013Z, 2\u20137, 16\u201364 chars).");
inline const QString footnote
    = QStringLiteral("Stored encrypted on your account. Never shown to the AI \u2014 or anyone.");

// "needs a login" for pending or no payload, "saving", "saved", "failed", "discarded".
QString statusText(const std::optional<VaultRequestProposalPayload> &payload);
// Trimmed at both ends and upper-cased; inner blanks stay (and make it invalid).
QString normalizedTotp(const QString &typed);
// A key was typed and it is not a base32 setup key.
bool showsTotpWarning(const QString &typed);
bool canSave(bool inFlight, const QString &username, const QString &password, const QString &typedTotp);
// What a retry still needs typed, said as the line under the form; empty when nothing is missing.
// The Retry stays enabled while something is missing: pressing it goes to the field to fill.
QString missingForRetry(const QString &username, const QString &password);

} // namespace VaultCardRules

namespace PurchaseCardRules {

enum class Actions {
    none,
    approveOrReject,
    minting,
    waitingForAdmin,
    adminApproved,
    approved,
    rejectOnly,
    retryOrReject,
    rejectedLine,
};

inline const QString mintingText = QStringLiteral("Minting your approval\u2026");
inline const QString adminApprovedText = QStringLiteral("Your admin approved \u2014 Ondi is completing the purchase");
inline const QString approvedText = QStringLiteral("Approved \u2014 Ondi is completing the purchase");
inline const QString rejectedText = QStringLiteral("Rejected \u2014 the purchase was not made");

// "waiting for your admin" while the backend holds an applied purchase for its administrator.
QString statusText(const std::optional<BrowserApprovalProposalPayload> &payload);
Actions actions(const std::optional<BrowserApprovalProposalPayload> &payload);
// The error text reads as the organisation's notice (an admin's decision or the blocked text).
bool errorIsNotice(const BrowserApprovalProposalPayload &payload);

} // namespace PurchaseCardRules

} // namespace quillstead
