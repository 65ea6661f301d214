/*
 * Turns the state of a vault or purchase card into what the card says and which actions it offers.
 * The vault rules read the typed fields: the key is normalized first, its check feeds the warning,
 * and the warning in turn blocks saving. The purchase rules read the proposal's status together
 * with the administrator's part in it, and special cases are tested before the shared status word
 * or the plain approved row is used. Nothing here keeps state, so callers ask again after each
 * change.
 */
#include "core/Actions/Plugins/ApprovalCardTexts.h"

#include "core/Actions/Plugins/PurchasePlan.h"
#include "core/Actions/Plugins/VaultRequestPlan.h"
#include "core/Actions/Policy/CardStatusPolicy.h"
#include "core/Actions/Policy/OrgPolicy.h"
#include "core/Chat/Payloads/CardKinds.h"

namespace quillstead {

QString VaultCardRules::statusText(const std::optional<VaultRequestProposalPayload> &payload)
{
    return payload ? CardStatusPolicy::word(*payload) : CardKind<VaultRequestProposalPayload>::words().review;
}

QString VaultCardRules::normalizedTotp(const QString &typed)
{
    return typed.trimmed().toUpper();
}

// An empty key is no mistake, so the field is optional. The check sees the normalized text, so a
// key typed in lower case is not flagged for its case.
bool VaultCardRules::showsTotpWarning(const QString &typed)
{
    const QString key = normalizedTotp(typed);
    return !key.isEmpty() && !VaultRequestPlan::isValidTotpSecret(key);
}

// The username is trimmed for this test but the password is not: a password made of blanks counts
// as typed.
bool VaultCardRules::canSave(bool inFlight, const QString &username, const QString &password, const QString &typedTotp)
{
    return !inFlight && !username.trimmed().isEmpty() && !password.isEmpty() && !showsTotpWarning(typedTotp);
}

QString VaultCardRules::missingForRetry(const QString &username, const QString &password)
{
    const bool noName = username.trimmed().isEmpty();
    const bool noPassword = password.isEmpty();
    if (noName && noPassword)
        return QStringLiteral("Type the username and password, then press Retry.");
    if (noName)
        return QStringLiteral("Type the username, then press Retry.");
    if (noPassword)
        return QStringLiteral("Type the password, then press Retry.");
    return QString();
}

QString PurchaseCardRules::statusText(const std::optional<BrowserApprovalProposalPayload> &payload)
{
    // The tests run from special to general; the shared word at the end knows nothing of the cases
    // above it.
    if (!payload)
        return QStringLiteral("review");
    // The backend holds it for an administrator: nothing is approved yet.
    if (PurchaseRedeem::isWaiting(*payload))
        return QStringLiteral("waiting for your admin");
    // The admin said no, or the wait ran out: nothing went wrong.
    if (payload->status == ProposalStatus::failed && payload->adminDecision)
        return *payload->adminDecision == QStringLiteral("expired") ? QStringLiteral("expired")
                                                                    : QStringLiteral("declined");
    return CardStatusPolicy::word(*payload);
}

PurchaseCardRules::Actions PurchaseCardRules::actions(const std::optional<BrowserApprovalProposalPayload> &payload)
{
    if (!payload)
        return Actions::none;
    switch (payload->status) {
    case ProposalStatus::pending:
        return Actions::approveOrReject;
    case ProposalStatus::executing:
        return Actions::minting;
    case ProposalStatus::applied:
        // A held purchase also has the status applied, so this test must come before the approved
        // rows or the card would announce an approval nobody gave.
        if (PurchaseRedeem::isWaiting(*payload))
            return Actions::waitingForAdmin;
        // Needs both the administrator's approval id and a token that isn't empty; with either one
        // absent the plain approved row shows.
        if (payload->adminApprovalId && payload->approvalToken && !payload->approvalToken->isEmpty())
            return Actions::adminApproved;
        return Actions::approved;
    case ProposalStatus::failed:
        // The same two conditions as in errorIsNotice, so a failure worded as a notice offers no
        // Retry.
        if (OrgPolicyCopy::isBlockedMessage(payload->errorMessage) || payload->adminDecision)
            return Actions::rejectOnly;
        return Actions::retryOrReject;
    case ProposalStatus::rejected:
        break;
    }
    return Actions::rejectedLine;
}

bool PurchaseCardRules::errorIsNotice(const BrowserApprovalProposalPayload &payload)
{
    return payload.adminDecision.has_value() || OrgPolicyCopy::isBlockedMessage(payload.errorMessage);
}

} // namespace quillstead
