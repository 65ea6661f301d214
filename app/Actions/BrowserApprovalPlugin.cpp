/*
 * Turns the answer to a money-approval request into the final state of a browser purchase card.
 * `apply` awaits the client's mint and passes the outcome to `record`, which writes the status,
 * error, token and admin-wait fields into the payload; the returned application is then built from
 * that same payload. `record` takes the time as an argument, so its result depends on nothing but
 * its inputs.
 */
#include "app/Actions/BrowserApprovalPlugin.h"

#include "core/Actions/Plugins/PurchasePlan.h"
#include "core/Actions/Policy/OrgPolicy.h"
#include "core/Services/Async/Clock.h"

namespace quillstead {

namespace {

// Why the backend had no token to give, as the admin's wait reads it.
PurchaseRedeem::Result adminResult(const std::optional<QString> &approvalStatus)
{
    // An absent status equals none of these words, so it ends at `stillWaiting`, as does a word
    // not listed here.
    if (approvalStatus == QLatin1String("denied"))
        return PurchaseRedeem::Result::declined();
    if (approvalStatus == QLatin1String("expired") || approvalStatus == QLatin1String("consumed"))
        return PurchaseRedeem::Result::expired();
    return PurchaseRedeem::Result::stillWaiting();
}

} // namespace

BrowserApprovalPlugin::BrowserApprovalPlugin()
    : PlanCardPlugin(&PurchasePlan::parse)
{
}

void BrowserApprovalPlugin::record(const MoneyApprovalClient::Outcome &outcome, BrowserApprovalProposalPayload &payload,
                                   const QDateTime &now)
{
    using Kind = MoneyApprovalClient::Outcome::Kind;
    switch (outcome.kind) {
    case Kind::approved:
        payload.status = ProposalStatus::applied;
        payload.errorMessage.reset();
        payload.approvalToken = outcome.text;
        return;
    case Kind::failed:
        payload.status = ProposalStatus::failed;
        payload.errorMessage = outcome.text;
        return;
    case Kind::pendingAdminApproval:
        // Applied here means that the request was accepted, not that a token exists: the token is
        // cleared and the admin's approval id is kept in its place.
        payload.status = ProposalStatus::applied;
        payload.errorMessage.reset();
        payload.approvalToken.reset();
        payload.adminApprovalId = outcome.text;
        // The first hold sets the start and later ones keep it, so the wait is counted from its
        // beginning. The value is in seconds: 1500 ms becomes 1.5.
        if (!payload.adminApprovalSince)
            payload.adminApprovalSince = double(now.toMSecsSinceEpoch()) / 1000.0;
        return;
    case Kind::approvalNotAvailable:
        payload.status = ProposalStatus::applied;
        payload.errorMessage.reset();
        PurchaseRedeem::apply(adminResult(outcome.approvalStatus), payload, now);
        return;
    case Kind::policyBlocked:
        payload.status = ProposalStatus::failed;
        payload.errorMessage = OrgPolicyCopy::blockedCard;
        return;
    }
}

QCoro::Task<ProposalApplication> BrowserApprovalPlugin::apply(BrowserApprovalProposalPayload payload,
                                                              PolicyContext context)
{
    MoneyApprovalClient client;
    const MoneyApprovalClient::Outcome outcome = co_await client.mint(payload, std::move(context));
    // The clock is read after the await, so the recorded time is that of the answer, not of the
    // request.
    record(outcome, payload, Clock::shared().now());
    co_return ProposalApplication{payload.status, payload.errorMessage, ChatPayload(payload)};
}

} // namespace quillstead
