#pragma once

// Which payload type each message kind carries, and the shared reading and writing of a proposal's
// status and error text. Every payload document is written and read with the plain coders (dates as
// seconds since 2001); a payload that fails to decode counts as no payload.

#include "core/Chat/Model/ChatModels.h"
#include "core/Chat/Model/ChatWireEnums.h"
#include "core/Chat/Payloads/ApprovalRequestPayload.h"
#include "core/Chat/Payloads/BrowserProposalPayloads.h"
#include "core/Chat/Payloads/CalendarEventsViewPayload.h"
#include "core/Chat/Payloads/CalendarProposalPayload.h"
#include "core/Chat/Payloads/CatchupDraftPayload.h"
#include "core/Chat/Payloads/CronProposalPayload.h"
#include "core/Chat/Payloads/DelegationPayloads.h"
#include "core/Chat/Payloads/DriveProposalPayload.h"
#include "core/Chat/Payloads/EmailProposalPayload.h"
#include "core/Chat/Payloads/ExternalReplyPayload.h"
#include "core/Chat/Payloads/GmailModifyProposalPayload.h"
#include "core/Chat/Payloads/IntegrationPayloads.h"
#include "core/Chat/Payloads/LinearIssueProposalPayload.h"
#include "core/Chat/Payloads/ReminderProposalPayload.h"
#include "core/Chat/Payloads/ReplyTargetPickerPayload.h"
#include "core/Chat/Payloads/SaveSkillProposalPayload.h"
#include "core/Chat/Payloads/SlackProposalPayload.h"
#include "core/Chat/Payloads/TaskPayloads.h"
#include "core/Chat/Payloads/VaultRequestProposalPayload.h"
#include "core/Services/Coding/ChatDateCoding.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <variant>

namespace quillstead {

// The payload of a context-gather message: a free-form object whose string member "run_id" names
// the context-gather run. Kept as it came.
struct ContextGatherPayload
{
    QJsonObject object;

    std::optional<QString> runId() const;
    // The run id of a message's payload bytes; none when they are not an object or lack a string run_id.
    static std::optional<QString> runId(const QByteArray &payload);

    static ContextGatherPayload decode(const JsonReader &in) { return {in.object()}; }
    void encode(JsonWriter &out) const;
    bool operator==(const ContextGatherPayload &) const = default;
};

// One alternative per message kind other than text, in the order of MessageKind: alternative i is
// the payload of the kind whose position is i + 1.
using ChatPayload
    = std::variant<DraftPayload, SentPayload, ExternalReplyPayload, TaskResultPayload, DelegationLinkPayload,
                   CalendarProposalPayload, CronProposalPayload, ReminderProposalPayload, CalendarEventsViewPayload,
                   EmailProposalPayload, SlackProposalPayload, ReplyTargetPickerPayload, CatchupDraftPayload,
                   SaveSkillProposalPayload, DriveProposalPayload, PersonalTaskPayload, ConnectIntegrationPayload,
                   IntegrationWritePayload, GmailModifyProposalPayload, LinearIssueProposalPayload,
                   BrowserHandoffProposalPayload, BrowserApprovalProposalPayload, VaultRequestProposalPayload,
                   ApprovalRequestPayload, ContextGatherPayload>;

namespace ProposalPayloadKinds {

// False only for text: a text message is its body.
constexpr bool carriesPayload(MessageKind kind)
{
    return kind != MessageKind::text;
}

// The fifteen kinds whose payload adopts HasProposalStatus.
bool adoptsProposalStatus(MessageKind kind);
// The fourteen kinds whose payload adopts ProposalErrorCarrying (the approval request does not).
bool adoptsProposalErrorCarrying(MessageKind kind);
// The kinds the reject routine acts on: the status adopters and the reply target picker.
bool isRejectable(MessageKind kind);

MessageKind kind(const ChatPayload &payload);

// The payload of the kind; DecodingError when the bytes do not hold one (a text message has none).
ChatPayload decodeOrThrow(MessageKind kind, const QByteArray &bytes);
// The same, with a payload that fails to decode reading as no payload.
std::optional<ChatPayload> decode(MessageKind kind, const QByteArray &bytes);
// The payload a message carries, by its resolved kind; none for text, a missing or undecodable payload.
std::optional<ChatPayload> decode(const ChatMessage &message);
// One payload type, for a reader that knows what it expects; none when the bytes do not hold it.
template <typename T>
std::optional<T> decodeAs(const QByteArray &bytes)
{
    try {
        return JsonDecoder::plain().decode<T>(bytes);
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}
// Compact UTF-8 JSON; none when the value cannot be encoded (the message is then made without one).
std::optional<QByteArray> encode(const ChatPayload &payload);

// The shared view of a payload's status and error text; null when its type does not adopt it.
HasProposalStatus *statusCarrier(ChatPayload &payload);
const HasProposalStatus *statusCarrier(const ChatPayload &payload);
ProposalErrorCarrying *errorCarrier(ChatPayload &payload);
const ProposalErrorCarrying *errorCarrier(const ChatPayload &payload);

// The status of a stored proposal; none for other kinds and for payloads that do not decode.
std::optional<ProposalStatus> proposalStatus(MessageKind kind, const QByteArray &bytes);
std::optional<ProposalStatus> proposalStatus(const ChatMessage &message);

// New payload bytes with the status changed and every other field kept; none when the kind has no
// proposal status or the bytes do not decode (the message is then left as it is).
std::optional<QByteArray> settingStatus(MessageKind kind, const QByteArray &bytes, ProposalStatus status);
// Status failed with the reason, written through the error interface where the payload adopts it.
std::optional<QByteArray> settingFailure(MessageKind kind, const QByteArray &bytes, const QString &errorMessage);
// What the reject routine stores: status rejected (a reply target picker is dismissed instead),
// whatever the current status; none for kinds it leaves alone and for undecodable payloads.
std::optional<QByteArray> rejecting(MessageKind kind, const QByteArray &bytes);

// The top-level "status" of any payload document, read alone (the policy pre-flight gate's view):
// none when the key is missing, the bytes are not an object or the text is not a proposal status.
std::optional<ProposalStatus> topLevelStatus(const QByteArray &bytes);

} // namespace ProposalPayloadKinds

} // namespace quillstead
