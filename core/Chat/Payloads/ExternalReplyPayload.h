#pragma once

// Where a reply that somebody wrote on another channel came from; the message body holds its text.

#include "core/Chat/Model/ChatWireEnums.h"
#include "core/Services/Coding/ChatDateCoding.h"

#include <QString>
#include <optional>

namespace quillstead {

struct ExternalReplyPayload
{
    ThreadChannel channel = ThreadChannel::assistant;
    QString senderName;
    std::optional<QString> senderHandle;
    // The source channel's own id of the reply (for Slack, the message timestamp), as text.
    QString externalTs;
    std::optional<QString> sourceLink;

    static ExternalReplyPayload decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const ExternalReplyPayload &) const = default;
};

} // namespace quillstead
