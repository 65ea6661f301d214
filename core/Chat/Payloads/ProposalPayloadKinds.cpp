/*
 * Converts between stored payload bytes and the ChatPayload variant, with the position of a
 * MessageKind as the one key: position k selects variant alternative k - 1. The decoder array and
 * the two adopter tables are built from the variant at compile time, and the assertions tie the
 * variant to the enum, so a new kind needs both changed together. A read runs from bytes through a
 * decoder to the variant and then to an interface pointer; a status change edits that decoded copy
 * and encodes it again. Decoding and encoding errors end as an empty optional, except in
 * decodeOrThrow, which lets them through.
 */
#include "core/Chat/Payloads/ProposalPayloadKinds.h"

#include <QJsonValue>
#include <array>
#include <type_traits>
#include <utility>

namespace quillstead {

// A missing key yields an undefined QJsonValue, which also fails the string test, so an absent,
// null or numeric run_id all read as none. An empty string is still a string and is returned.
std::optional<QString> ContextGatherPayload::runId() const
{
    const QJsonValue id = object.value(u"run_id");
    if (!id.isString())
        return std::nullopt;
    return id.toString();
}

std::optional<QString> ContextGatherPayload::runId(const QByteArray &payload)
{
    const std::optional<ContextGatherPayload> gather = ProposalPayloadKinds::decodeAs<ContextGatherPayload>(payload);
    return gather ? gather->runId() : std::nullopt;
}

void ContextGatherPayload::encode(JsonWriter &out) const
{
    // Every member is written back, not just run_id, so keys this code knows nothing about survive
    // a decode and encode.
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        out.putValue(it.key(), it.value());
}

namespace {

constexpr std::size_t payloadCount = std::variant_size_v<ChatPayload>;
// Compares counts only: 25 alternatives plus text must equal 26 enum cases. Two swapped
// alternatives would still pass here and are caught by the per-kind assertions below.
static_assert(payloadCount + 1 == WireEnumTraits<MessageKind>::cases.size(),
              "every message kind but text names exactly one payload type");

// Text holds position 0, hence the minus one: draft at position 1 gives alternative 0. Asking for
// text would wrap the unsigned index and fail to compile.
template <MessageKind K>
using PayloadOf = std::variant_alternative_t<std::size_t(K) - 1, ChatPayload>;

// The kind -> payload table, checked at compile time against the variant's order.
static_assert(std::is_same_v<PayloadOf<MessageKind::draft>, DraftPayload>);
static_assert(std::is_same_v<PayloadOf<MessageKind::sent>, SentPayload>);
static_assert(std::is_same_v<PayloadOf<MessageKind::externalReply>, ExternalReplyPayload>);
static_assert(std::is_same_v<PayloadOf<MessageKind::taskResult>, TaskResultPayload>);
static_assert(std::is_same_v<PayloadOf<MessageKind::delegationLink>, DelegationLinkPayload>);
static_assert(std::is_same_v<PayloadOf<MessageKind::calendarProposal>, CalendarProposalPayload>);
static_assert(std::is_same_v<PayloadOf<MessageKind::cronProposal>, CronProposalPayload>);
static_assert(std::is_same_v<PayloadOf<MessageKind::reminderProposal>, ReminderProposalPayload>);
static_assert(std::is_same_v<PayloadOf<MessageKind::calendarEventsView>, CalendarEventsViewPayload>);
static_assert(std::is_same_v<PayloadOf<MessageKind::emailProposal>, EmailProposalPayload>);
static_assert(std::is_same_v<PayloadOf<MessageKind::slackProposal>, SlackProposalPayload>);
static_assert(std::is_same_v<PayloadOf<MessageKind::replyTargetPicker>, ReplyTargetPickerPayload>);
static_assert(std::is_same_v<PayloadOf<MessageKind::catchupDraft>, CatchupDraftPayload>);
static_assert(std::is_same_v<PayloadOf<MessageKind::saveSkillProposal>, SaveSkillProposalPayload>);
static_assert(std::is_same_v<PayloadOf<MessageKind::driveProposal>, DriveProposalPayload>);
static_assert(std::is_same_v<PayloadOf<MessageKind::personalTask>, PersonalTaskPayload>);
static_assert(std::is_same_v<PayloadOf<MessageKind::connectIntegration>, ConnectIntegrationPayload>);
static_assert(std::is_same_v<PayloadOf<MessageKind::integrationWrite>, IntegrationWritePayload>);
static_assert(std::is_same_v<PayloadOf<MessageKind::gmailModifyProposal>, GmailModifyProposalPayload>);
static_assert(std::is_same_v<PayloadOf<MessageKind::linearIssueProposal>, LinearIssueProposalPayload>);
static_assert(std::is_same_v<PayloadOf<MessageKind::browserHandoffProposal>, BrowserHandoffProposalPayload>);
static_assert(std::is_same_v<PayloadOf<MessageKind::browserApprovalProposal>, BrowserApprovalProposalPayload>);
static_assert(std::is_same_v<PayloadOf<MessageKind::vaultRequestProposal>, VaultRequestProposalPayload>);
static_assert(std::is_same_v<PayloadOf<MessageKind::approvalRequest>, ApprovalRequestPayload>);
static_assert(std::is_same_v<PayloadOf<MessageKind::contextGather>, ContextGatherPayload>);

// One instantiation per alternative, all with the same signature so that their addresses fit in
// one array. The alternative is chosen by index, not by conversion from T, so the result always
// reports index I. A DecodingError from T passes through to the caller.
template <std::size_t I>
ChatPayload decodeAlternative(const QByteArray &bytes)
{
    using T = std::variant_alternative_t<I, ChatPayload>;
    return ChatPayload(std::in_place_index<I>, JsonDecoder::plain().decode<T>(bytes));
}

template <std::size_t... I>
constexpr auto makeDecoders(std::index_sequence<I...>)
{
    return std::array<ChatPayload (*)(const QByteArray &), sizeof...(I)>{&decodeAlternative<I>...};
}

// Indexed by alternative, so callers subtract one from the kind, unlike the adopter tables, which
// have an extra entry for text and take the kind's position directly.
constexpr auto decoders = makeDecoders(std::make_index_sequence<payloadCount>());

template <typename Interface, std::size_t... I>
constexpr auto makeAdopterTable(std::index_sequence<I...>)
{
    // Index 0 is text, which carries no payload.
    return std::array<bool, sizeof...(I) + 1>{
        false, std::is_base_of_v<Interface, std::variant_alternative_t<I, ChatPayload>>...};
}

constexpr auto statusAdopters = makeAdopterTable<HasProposalStatus>(std::make_index_sequence<payloadCount>());
constexpr auto errorAdopters = makeAdopterTable<ProposalErrorCarrying>(std::make_index_sequence<payloadCount>());

// The pointer returned refers to the value stored inside the variant: it is valid only while that
// payload exists and keeps the same alternative, and writes through it change the payload itself.
template <typename Interface>
Interface *interfaceOf(ChatPayload &payload)
{
    return std::visit(
        [](auto &value) -> Interface * {
            // The test has to be made at compile time, because converting the address to Interface
            // would not compile for a payload type without that base.
            if constexpr (std::is_base_of_v<Interface, std::decay_t<decltype(value)>>)
                return &value;
            else
                return nullptr;
        },
        payload);
}

// Decodes, lets the change run, encodes again; none when the kind has no payload of that shape.
template <typename Change>
std::optional<QByteArray> changed(MessageKind kind, const QByteArray &bytes, Change change)
{
    // Text and undecodable bytes both give an empty payload here, and the short-circuit below
    // keeps the change from being run on it. A change that returns false drops the decoded copy,
    // and the caller's bytes are never modified.
    std::optional<ChatPayload> payload = ProposalPayloadKinds::decode(kind, bytes);
    if (!payload || !change(*payload))
        return std::nullopt;
    return ProposalPayloadKinds::encode(*payload);
}

} // namespace

namespace ProposalPayloadKinds {

bool adoptsProposalStatus(MessageKind kind)
{
    // Answers from the type alone, without decoding anything. The approval request is the kind
    // where the two tables differ: true here, false in errorAdopters.
    return statusAdopters[std::size_t(kind)];
}

bool adoptsProposalErrorCarrying(MessageKind kind)
{
    return errorAdopters[std::size_t(kind)];
}

bool isRejectable(MessageKind kind)
{
    // The picker keeps a status type of its own and so is absent from the adopter table. This
    // condition has to stay in step with the cases rejecting() handles.
    return adoptsProposalStatus(kind) || kind == MessageKind::replyTargetPicker;
}

MessageKind kind(const ChatPayload &payload)
{
    // Inverse of the decoder lookup: a DraftPayload has index 0 and gives position 1, draft.
    return MessageKind(payload.index() + 1);
}

ChatPayload decodeOrThrow(MessageKind kind, const QByteArray &bytes)
{
    // Must come before the lookup: text is position 0, and subtracting one would wrap to an index
    // far outside the array.
    if (!carriesPayload(kind))
        throw DecodingError(DecodingError::Kind::DataCorrupted, QString(),
                            QStringLiteral("A %1 message carries no payload").arg(rawValue(kind)));
    return decoders[std::size_t(kind) - 1](bytes);
}

std::optional<ChatPayload> decode(MessageKind kind, const QByteArray &bytes)
{
    // Only DecodingError is turned into none; an exception of another type still reaches the
    // caller.
    try {
        return decodeOrThrow(kind, bytes);
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}

std::optional<ChatPayload> decode(const ChatMessage &message)
{
    if (!message.payload)
        return std::nullopt;
    return decode(message.resolvedKind(), *message.payload);
}

std::optional<QByteArray> encode(const ChatPayload &payload)
{
    try {
        return std::visit([](const auto &value) { return JsonEncoder::plain().encode(value); }, payload);
    } catch (const EncodingError &) {
        return std::nullopt;
    }
}

HasProposalStatus *statusCarrier(ChatPayload &payload)
{
    return interfaceOf<HasProposalStatus>(payload);
}

const HasProposalStatus *statusCarrier(const ChatPayload &payload)
{
    // The cast lets one template serve both overloads. interfaceOf only takes an address, and the
    // result becomes pointer-to-const again on return.
    return interfaceOf<HasProposalStatus>(const_cast<ChatPayload &>(payload));
}

ProposalErrorCarrying *errorCarrier(ChatPayload &payload)
{
    return interfaceOf<ProposalErrorCarrying>(payload);
}

const ProposalErrorCarrying *errorCarrier(const ChatPayload &payload)
{
    return interfaceOf<ProposalErrorCarrying>(const_cast<ChatPayload &>(payload));
}

std::optional<ProposalStatus> proposalStatus(MessageKind kind, const QByteArray &bytes)
{
    // This check also protects the last line: a kind that passes it decodes to a type that adopts
    // HasProposalStatus, so statusCarrier cannot return null there.
    if (!adoptsProposalStatus(kind))
        return std::nullopt;
    const std::optional<ChatPayload> payload = decode(kind, bytes);
    if (!payload)
        return std::nullopt;
    return statusCarrier(*payload)->proposalStatus();
}

std::optional<ProposalStatus> proposalStatus(const ChatMessage &message)
{
    if (!message.payload)
        return std::nullopt;
    return proposalStatus(message.resolvedKind(), *message.payload);
}

std::optional<QByteArray> settingStatus(MessageKind kind, const QByteArray &bytes, ProposalStatus status)
{
    return changed(kind, bytes, [status](ChatPayload &payload) {
        HasProposalStatus *carrier = statusCarrier(payload);
        if (!carrier)
            return false;
        carrier->setProposalStatus(status);
        return true;
    });
}

std::optional<QByteArray> settingFailure(MessageKind kind, const QByteArray &bytes, const QString &errorMessage)
{
    return changed(kind, bytes, [&errorMessage](ChatPayload &payload) {
        HasProposalStatus *carrier = statusCarrier(payload);
        if (!carrier)
            return false;
        carrier->setProposalStatus(ProposalStatus::failed);
        // The error text is optional by type: an approval request still becomes failed, but the
        // message is not stored in it.
        if (ProposalErrorCarrying *errors = errorCarrier(payload))
            errors->setProposalErrorMessage(errorMessage);
        return true;
    });
}

std::optional<QByteArray> rejecting(MessageKind kind, const QByteArray &bytes)
{
    return changed(kind, bytes, [](ChatPayload &payload) {
        // Handled before the carrier lookup, which returns null for a picker and would make the
        // rejection yield none. Only the status changes; candidates and pickedIndex stay as they
        // were.
        if (auto *picker = std::get_if<ReplyTargetPickerPayload>(&payload)) {
            picker->status = ReplyTargetPickerPayload::PickerStatus::dismissed;
            return true;
        }
        HasProposalStatus *carrier = statusCarrier(payload);
        if (!carrier)
            return false;
        carrier->setProposalStatus(ProposalStatus::rejected);
        return true;
    });
}

std::optional<ProposalStatus> topLevelStatus(const QByteArray &bytes)
{
    // Decoding to a plain object needs no message kind and ignores the other fields, so a status
    // can be read even where the full payload type would fail to decode.
    const std::optional<QJsonObject> object = decodeAs<QJsonObject>(bytes);
    if (!object)
        return std::nullopt;
    const QJsonValue status = object->value(u"status");
    if (!status.isString())
        return std::nullopt;
    return fromRawValue<ProposalStatus>(status.toString());
}

} // namespace ProposalPayloadKinds

} // namespace quillstead
