/*
 * Converts the two browser proposals, the hand-off and the purchase approval, to and from JSON. In
 * both, decode starts from a default object and fills it key by key, and encode writes the same
 * keys back. Fields declared optional go through the optional calls on both sides, so being absent
 * stays distinct from being empty text. The defaulted comparison covers the members of each
 * struct, so a field added to a struct but not to both methods shows up as a difference after a
 * round trip.
 */
#include "core/Chat/Payloads/BrowserProposalPayloads.h"

namespace quillstead {

BrowserHandoffProposalPayload::BrowserHandoffProposalPayload(QString handoffId, QString site, QString reason,
                                                             ProposalStatus status, std::optional<QString> errorMessage)
    : handoffId(std::move(handoffId))
    , site(std::move(site))
    , reason(std::move(reason))
    , status(status)
    , errorMessage(std::move(errorMessage))
{
}

BrowserHandoffProposalPayload BrowserHandoffProposalPayload::decode(const JsonReader &in)
{
    BrowserHandoffProposalPayload v;
    v.handoffId = in.required<QString>(u"handoffId");
    v.site = in.required<QString>(u"site");
    v.reason = in.required<QString>(u"reason");
    v.status = in.required<ProposalStatus>(u"status");
    // Read whatever the status is: an error text may accompany a status other than failed.
    v.errorMessage = in.optional<QString>(u"errorMessage");
    return v;
}

void BrowserHandoffProposalPayload::encode(JsonWriter &out) const
{
    out.put(u"handoffId", handoffId);
    out.put(u"site", site);
    out.put(u"reason", reason);
    out.put(u"status", status);
    out.putIfPresent(u"errorMessage", errorMessage);
}

// Takes no adminApprovalSince or adminDecision, so a caller that needs them sets them on the
// finished object.
BrowserApprovalProposalPayload::BrowserApprovalProposalPayload(
    QString site, QString label, std::optional<QString> total, std::optional<QString> screenshotFileId,
    ProposalStatus status, std::optional<QString> errorMessage, std::optional<QString> approvalToken,
    std::optional<QString> adminApprovalId)
    : site(std::move(site))
    , label(std::move(label))
    , total(std::move(total))
    , screenshotFileId(std::move(screenshotFileId))
    , status(status)
    , errorMessage(std::move(errorMessage))
    , approvalToken(std::move(approvalToken))
    , adminApprovalId(std::move(adminApprovalId))
{
}

BrowserApprovalProposalPayload BrowserApprovalProposalPayload::decode(const JsonReader &in)
{
    BrowserApprovalProposalPayload v;
    v.site = in.required<QString>(u"site");
    v.label = in.required<QString>(u"label");
    // Stays text from end to end, so currency signs and separators come back as they were written
    // and no arithmetic can rely on it.
    v.total = in.optional<QString>(u"total");
    v.screenshotFileId = in.optional<QString>(u"screenshotFileId");
    v.status = in.required<ProposalStatus>(u"status");
    v.errorMessage = in.optional<QString>(u"errorMessage");
    v.approvalToken = in.optional<QString>(u"approvalToken");
    v.adminApprovalId = in.optional<QString>(u"adminApprovalId");
    // Read as a plain number rather than through a date type, so the unit is a convention that
    // writers of this field must keep.
    v.adminApprovalSince = in.optional<double>(u"adminApprovalSince");
    // Accepted as free text: a word other than the two named in the header also decodes, so code
    // that compares it needs a branch for the rest.
    v.adminDecision = in.optional<QString>(u"adminDecision");
    return v;
}

void BrowserApprovalProposalPayload::encode(JsonWriter &out) const
{
    out.put(u"site", site);
    out.put(u"label", label);
    out.putIfPresent(u"total", total);
    out.putIfPresent(u"screenshotFileId", screenshotFileId);
    out.put(u"status", status);
    out.putIfPresent(u"errorMessage", errorMessage);
    out.putIfPresent(u"approvalToken", approvalToken);
    out.putIfPresent(u"adminApprovalId", adminApprovalId);
    out.putIfPresent(u"adminApprovalSince", adminApprovalSince);
    out.putIfPresent(u"adminDecision", adminDecision);
}

} // namespace quillstead
