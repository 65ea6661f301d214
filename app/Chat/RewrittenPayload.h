#pragma once

#include "core/Chat/Model/ChatMessage.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"

#include <QByteArray>

#include <optional>
#include <utility>

namespace quillstead {

// The payload of `message` as a `Payload`, changed by `change` and encoded again with the payload
// coders; none when there is no payload, it does not decode or the result does not encode.
template <typename Payload, typename Change>
std::optional<std::pair<Payload, QByteArray>> rewrittenPayload(const ChatMessage &message, Change &&change)
{
    if (!message.payload)
        return std::nullopt;
    std::optional<Payload> payload = ProposalPayloadKinds::decodeAs<Payload>(*message.payload);
    if (!payload)
        return std::nullopt;
    change(*payload);
    try {
        QByteArray bytes = JsonEncoder::plain().encode(*payload);
        return std::pair{std::move(*payload), std::move(bytes)};
    } catch (const EncodingError &) {
        return std::nullopt;
    }
}

} // namespace quillstead
