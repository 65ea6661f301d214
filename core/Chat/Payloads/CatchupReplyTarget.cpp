/*
 * Translates a reply address to and from JSON through one table that pairs each optional text
 * member with its key. Reading and writing both walk that table, so a member added to the struct
 * needs a row there, or it is neither loaded nor saved although operator== compares it.
 */
#include "core/Chat/Payloads/CatchupReplyTarget.h"

#include "core/Services/Coding/TolerantJsonReading.h"

namespace quillstead {

namespace {

// Every optional text field with its key, in the order of the format.
constexpr std::pair<std::optional<QString> CatchupReplyTarget::*, const char16_t *> textFields[] = {
    {&CatchupReplyTarget::account, u"account"},
    {&CatchupReplyTarget::emailTo, u"email_to"},
    {&CatchupReplyTarget::mailProvider, u"mail_provider"},
    {&CatchupReplyTarget::gmailThreadId, u"gmail_thread_id"},
    {&CatchupReplyTarget::gmailMessageId, u"gmail_message_id"},
    {&CatchupReplyTarget::outlookConversationId, u"outlook_conversation_id"},
    {&CatchupReplyTarget::outlookMessageId, u"outlook_message_id"},
    {&CatchupReplyTarget::subject, u"subject"},
    {&CatchupReplyTarget::slackChannelId, u"slack_channel_id"},
    {&CatchupReplyTarget::slackThreadTs, u"slack_thread_ts"},
    {&CatchupReplyTarget::slackUserId, u"slack_user_id"},
    {&CatchupReplyTarget::imessageHandle, u"imessage_handle"},
    {&CatchupReplyTarget::linearIssueId, u"linear_issue_id"},
    {&CatchupReplyTarget::linearParentCommentId, u"linear_parent_comment_id"},
};

} // namespace

CatchupReplyTarget CatchupReplyTarget::decode(const JsonReader &in)
{
    CatchupReplyTarget v;
    // A missing or unusable flag ends as false, and CatchupDraftPayload::isSendable() then answers
    // false whatever addresses were read.
    v.sendable = readTolerantly<bool>(in, u"sendable").value_or(false);
    for (const auto &[field, key] : textFields)
        v.*field = readTolerantly<QString>(in, key);
    return v;
}

void CatchupReplyTarget::encode(JsonWriter &out) const
{
    out.put(u"sendable", sendable);
    // Absent fields leave no key: a target whose "subject" held the number 5 is written back
    // without a subject.
    for (const auto &[field, key] : textFields)
        out.putIfPresent(key, this->*field);
}

} // namespace quillstead
