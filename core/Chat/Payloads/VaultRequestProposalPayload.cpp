/*
 * Builds a login request and carries it to and from JSON. Site and status are mandatory in both
 * directions, while the reason, the suggested username and the error text may be absent. decode
 * and encode share their key strings, so renaming one on a single side breaks the round trip.
 */
#include "core/Chat/Payloads/VaultRequestProposalPayload.h"

namespace quillstead {

VaultRequestProposalPayload::VaultRequestProposalPayload(QString site, std::optional<QString> reason,
                                                         std::optional<QString> suggestedUsername,
                                                         ProposalStatus status, std::optional<QString> errorMessage)
    : site(std::move(site))
    , reason(std::move(reason))
    , suggestedUsername(std::move(suggestedUsername))
    , status(status)
    , errorMessage(std::move(errorMessage))
{
}

VaultRequestProposalPayload VaultRequestProposalPayload::decode(const JsonReader &in)
{
    VaultRequestProposalPayload v;
    v.site = in.required<QString>(u"site");
    v.reason = in.optional<QString>(u"reason");
    v.suggestedUsername = in.optional<QString>(u"suggestedUsername");
    // Named as required, so the member's pending default is only the starting value of a payload
    // built in code.
    v.status = in.required<ProposalStatus>(u"status");
    v.errorMessage = in.optional<QString>(u"errorMessage");
    return v;
}

void VaultRequestProposalPayload::encode(JsonWriter &out) const
{
    out.put(u"site", site);
    // Optionals take putIfPresent and not put, in step with the optional reads in decode.
    out.putIfPresent(u"reason", reason);
    out.putIfPresent(u"suggestedUsername", suggestedUsername);
    out.put(u"status", status);
    out.putIfPresent(u"errorMessage", errorMessage);
}

} // namespace quillstead
