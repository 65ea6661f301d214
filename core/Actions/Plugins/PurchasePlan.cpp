/*
 * Checks a purchase tag and turns it into a proposal payload, words the card and its messages, and
 * tracks the wait for an admin's decision. parse makes the payload and requestBody turns it into
 * the call's body. While isWaiting holds, classify reduces an answer of the endpoint to a Result,
 * and apply writes that Result into the payload. The payload carries all the state of the wait:
 * approval id, start time, token and decision.
 */
#include "core/Actions/Plugins/PurchasePlan.h"

#include "core/Actions/Send/MoneyApprovalClient.h"
#include "core/Services/Coding/Graphemes.h"

namespace quillstead {

namespace PurchasePlan {

const QString endpointPath = QStringLiteral("/chat/approvals/money-action");

} // namespace PurchasePlan
namespace PurchaseRedeem {

const QString declinedCopy = QStringLiteral("Your admin declined this purchase");
const QString expiredCopy = QStringLiteral("This approval request expired \u2014 ask Ondi to try again.");

} // namespace PurchaseRedeem

namespace PurchasePlan {

QJsonObject RequestBody::jsonObject() const
{
    // `host` and `label` are written even when empty; the other three keys are omitted when unset,
    // not sent as null.
    QJsonObject object{{QStringLiteral("host"), host}, {QStringLiteral("label"), label}};
    if (amount_label)
        object.insert(QStringLiteral("amount_label"), *amount_label);
    if (screenshot_file_id)
        object.insert(QStringLiteral("screenshot_file_id"), *screenshot_file_id);
    if (approval_id)
        object.insert(QStringLiteral("approval_id"), *approval_id);
    return object;
}

ParseResult parse(const TagFields &fields)
{
    const QString kind = QStringLiteral("Purchase approval");
    // Site and label are required, and the first check that fails supplies the error line. Total
    // and screenshot are extras: an unfit one is dropped and the proposal still stands.
    const std::optional<QString> site = normalizeSite(fields.value(QStringLiteral("site")));
    if (!site)
        return ParseResult::error(TagFieldRules::errorLine(kind, QStringLiteral("missing or invalid site")));
    const QString label = TagFieldRules::trimmed(fields, QStringLiteral("label"));
    if (label.isEmpty())
        return ParseResult::error(TagFieldRules::errorLine(kind, QStringLiteral("missing label")));
    if (Graphemes::count(label) > maxLabelLength)
        return ParseResult::error(TagFieldRules::errorLine(kind, QStringLiteral("label too long")));
    std::optional<QString> total = TagFieldRules::nonEmpty(TagFieldRules::trimmed(fields, QStringLiteral("total")));
    // A total of 81 characters is dropped, not shortened, since a cut amount could read as a
    // different sum. The headline then names only the site.
    if (total && Graphemes::count(*total) > maxTotalLength)
        total.reset();
    std::optional<QString> screenshot = TagFieldRules::trimmed(fields, QStringLiteral("screenshot_file_id"));
    // An empty id is dropped here too, because the pattern wants at least one character.
    if (!TagFieldRules::matchesWhole(QString::fromLatin1(screenshotIdPattern), *screenshot))
        screenshot.reset();
    return ParseResult::proposal(
        BrowserApprovalProposalPayload(*site, label, total, screenshot, ProposalStatus::pending));
}

std::optional<QString> normalizeSite(const QString &raw)
{
    return TagFieldRules::normalizeSite(raw, true);
}

RequestBody requestBody(const BrowserApprovalProposalPayload &payload)
{
    // Filled by position, so the order must follow the fields of RequestBody. The payload's admin
    // approval id decides the kind of call: once it is set, the same body redeems that approval.
    return RequestBody{payload.site, payload.label, payload.total, payload.screenshotFileId, payload.adminApprovalId};
}

QString headline(const QString &site, const std::optional<QString> &total)
{
    if (total && !total->isEmpty())
        return QStringLiteral("Approve purchase \u2014 ") + *total + QStringLiteral(" on ") + site;
    return QStringLiteral("Approve purchase on ") + site;
}

QString approvedMessage(const QString &label, const QString &token)
{
    return QStringLiteral("Approved \"") + label + QStringLiteral("\" \u2014 approval_token: ") + token;
}

QString rejectedMessage(const QString &label)
{
    return QStringLiteral("Rejected \"") + label + QStringLiteral("\" \u2014 do not proceed with this purchase.");
}

} // namespace PurchasePlan

namespace PurchaseRedeem {

namespace {

double secondsSince1970(const QDateTime &date)
{
    return double(date.toMSecsSinceEpoch()) / 1000.0;
}

void endWait(BrowserApprovalProposalPayload &payload, const QString &decision, const QString &text)
{
    // Either of these two changes is enough to make isWaiting false, so no further check follows.
    payload.adminDecision = decision;
    payload.status = ProposalStatus::failed;
    payload.errorMessage = text;
}

} // namespace

bool isWaiting(const BrowserApprovalProposalPayload &payload)
{
    // An empty approval id counts as none, and an empty token as not yet received.
    return payload.status == ProposalStatus::applied && payload.adminApprovalId && !payload.adminApprovalId->isEmpty()
        && (!payload.approvalToken || payload.approvalToken->isEmpty()) && !payload.adminDecision;
}

bool shouldCheck(const BrowserApprovalProposalPayload &payload, const QDateTime &now)
{
    // A wait whose start was never recorded may be checked; apply then sets the start.
    return isWaiting(payload)
        && (!payload.adminApprovalSince || secondsSince1970(now) - *payload.adminApprovalSince < maxWait);
}

Result classify(int status, const QByteArray &data)
{
    using Kind = MoneyApprovalClient::Outcome::Kind;
    const MoneyApprovalClient::Outcome outcome = MoneyApprovalClient::outcome(status, data);
    switch (outcome.kind) {
    case Kind::approved:
        return Result::minted(outcome.text);
    case Kind::failed:
    // Still pending and a failed call are treated alike, so a lost connection leaves the card
    // waiting for the next check.
    case Kind::pendingAdminApproval:
        return Result::stillWaiting();
    case Kind::approvalNotAvailable:
        if (outcome.approvalStatus == QStringLiteral("denied"))
            return Result::declined();
        // A consumed approval can't give a token any more, so it ends the wait with the same text
        // as a lapsed one. Any status word not named here keeps waiting.
        if (outcome.approvalStatus == QStringLiteral("expired") || outcome.approvalStatus == QStringLiteral("consumed"))
            return Result::expired();
        return Result::stillWaiting();
    case Kind::policyBlocked:
        return Result::blocked();
    }
    return Result::stillWaiting();
}

void apply(const Result &result, BrowserApprovalProposalPayload &payload, const QDateTime &now)
{
    const double nowSeconds = secondsSince1970(now);
    // Must come before the switch, which dereferences the start. A wait that begins now has 0
    // seconds elapsed and goes on; with the same start, an answer of stillWaiting 604800 seconds
    // later ends it as expired.
    if (!payload.adminApprovalSince)
        payload.adminApprovalSince = nowSeconds;
    switch (result.kind) {
    case Result::Kind::minted:
        // The status stays as it was; the token itself is what ends the wait. An error text from
        // earlier would contradict the approval, so it is cleared.
        payload.approvalToken = result.token;
        payload.errorMessage.reset();
        return;
    case Result::Kind::stillWaiting:
        if (nowSeconds - *payload.adminApprovalSince >= maxWait)
            endWait(payload, QStringLiteral("expired"), expiredCopy);
        return;
    case Result::Kind::expired:
        endWait(payload, QStringLiteral("expired"), expiredCopy);
        return;
    case Result::Kind::declined:
        endWait(payload, QStringLiteral("declined"), declinedCopy);
        return;
    case Result::Kind::blocked:
        // Recorded as "declined" like an admin's refusal; only the text tells the two apart.
        endWait(payload, QStringLiteral("declined"), QStringLiteral("Your organization has turned this off."));
        return;
    }
}

} // namespace PurchaseRedeem

} // namespace quillstead
