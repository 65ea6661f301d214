/*
 * Decides whether a card can still be changed by the user, from the message kind and the state
 * that goes with it. Drafts keep that state on the message, pickers and proposals inside the
 * decoded payload, so each is tested in its own way. Whatever matches none of them counts as not
 * waiting.
 */
#include "core/Chat/Presentation/CardStateRules.h"

#include "core/Chat/Payloads/ProposalPayloadKinds.h"

#include <variant>

namespace quillstead::CardStateRules {

bool awaitsUser(const ChatMessage &message)
{
    const MessageKind kind = message.resolvedKind();
    if (kind == MessageKind::text || !message.payload)
        return false;
    if (kind == MessageKind::draft) {
        const bool waiting = message.status == MessageStatus::pending || message.status == MessageStatus::failed;
        // The payload is decoded only when the message status already qualifies.
        return waiting && ProposalPayloadKinds::decodeAs<DraftPayload>(*message.payload).has_value();
    }
    const std::optional<ChatPayload> payload = ProposalPayloadKinds::decode(kind, *message.payload);
    if (!payload)
        return false;
    // A picker has its own status type, in which only pending waits; failed is accepted for
    // proposals alone.
    if (const auto *picker = std::get_if<ReplyTargetPickerPayload>(&*payload))
        return picker->status == ReplyTargetPickerPayload::PickerStatus::pending;
    if (const HasProposalStatus *carrier = ProposalPayloadKinds::statusCarrier(*payload)) {
        const ProposalStatus status = carrier->proposalStatus();
        return status == ProposalStatus::pending || status == ProposalStatus::failed;
    }
    // The passive kinds (sent, external reply, links, views) have nothing the user could change.
    return false;
}

} // namespace quillstead::CardStateRules
