#pragma once

// Where and how the reply to a catch-up draft goes: the addressing data of the conversation being
// answered, on its channel. Filled by the server; the local Messages scan fills only sendable and
// the iMessage handle.

#include "core/Services/Coding/ChatDateCoding.h"

#include <QString>
#include <optional>

namespace quillstead {

// Decoding never fails on a field: a bad "sendable" reads as false and any other bad field as
// absent. Only a value that is not an object fails.
struct CatchupReplyTarget
{
    bool sendable = false;
    // The user's account on that channel the reply goes out from.
    std::optional<QString> account;
    std::optional<QString> emailTo;
    // "outlook" selects Outlook, anything else Gmail.
    std::optional<QString> mailProvider;
    std::optional<QString> gmailThreadId;
    std::optional<QString> gmailMessageId;
    std::optional<QString> outlookConversationId;
    std::optional<QString> outlookMessageId;
    std::optional<QString> subject;
    std::optional<QString> slackChannelId;
    std::optional<QString> slackThreadTs;
    // Slack user to write to when no channel is known.
    std::optional<QString> slackUserId;
    // Phone number or address for iMessage and SMS.
    std::optional<QString> imessageHandle;
    std::optional<QString> linearIssueId;
    std::optional<QString> linearParentCommentId;

    static CatchupReplyTarget decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const CatchupReplyTarget &) const = default;
};

} // namespace quillstead
