/*
 * Carries the three stages of a delegated message to and from JSON and applies the user's edit to
 * a draft. Each type reads and writes the same keys, with optional members left out of the
 * document when absent. The channel is required in all three, so the default in the struct never
 * stands in for a missing one.
 */
#include "core/Chat/Payloads/DelegationPayloads.h"

namespace quillstead {

// The text is not inspected: the warning goes even if the new body equals the old one or still
// holds a placeholder. Assigning body directly would keep the warning. recipientUnverified is
// untouched, since editing the text says nothing about the recipient.
void DraftPayload::applyUserBodyEdit(const QString &text)
{
    body = text;
    placeholderUnfilled.reset();
}

DraftPayload DraftPayload::decode(const JsonReader &in)
{
    DraftPayload v;
    v.channel = in.required<ThreadChannel>(u"channel");
    v.recipient = in.required<QString>(u"recipient");
    v.recipientHandle = in.optional<QString>(u"recipientHandle");
    v.body = in.required<QString>(u"body");
    v.attachedLabel = in.optional<QString>(u"attachedLabel");
    v.attachedChannel = in.optional<ThreadChannel>(u"attachedChannel");
    v.context = in.optional<QString>(u"context");
    v.taskMeta = in.optional<TaskMeta>(u"taskMeta");
    // Three states survive a round trip: absent, false and true. operator== also tells absent from
    // false.
    v.recipientUnverified = in.optional<bool>(u"recipientUnverified");
    v.placeholderUnfilled = in.optional<bool>(u"placeholderUnfilled");
    return v;
}

void DraftPayload::encode(JsonWriter &out) const
{
    out.put(u"channel", channel);
    out.put(u"recipient", recipient);
    out.putIfPresent(u"recipientHandle", recipientHandle);
    out.put(u"body", body);
    out.putIfPresent(u"attachedLabel", attachedLabel);
    out.putIfPresent(u"attachedChannel", attachedChannel);
    out.putIfPresent(u"context", context);
    out.putIfPresent(u"taskMeta", taskMeta);
    out.putIfPresent(u"recipientUnverified", recipientUnverified);
    out.putIfPresent(u"placeholderUnfilled", placeholderUnfilled);
}

DelegationLinkPayload DelegationLinkPayload::decode(const JsonReader &in)
{
    DelegationLinkPayload v;
    v.linkedThreadId = in.required<QString>(u"linkedThreadId");
    v.channel = in.required<ThreadChannel>(u"channel");
    v.recipient = in.required<QString>(u"recipient");
    v.preview = in.required<QString>(u"preview");
    return v;
}

void DelegationLinkPayload::encode(JsonWriter &out) const
{
    out.put(u"linkedThreadId", linkedThreadId);
    out.put(u"channel", channel);
    out.put(u"recipient", recipient);
    out.put(u"preview", preview);
}

// sentAt is a payload date: seconds since 2001, whichever coder carries the document.
SentPayload SentPayload::decode(const JsonReader &in)
{
    SentPayload v;
    v.channel = in.required<ThreadChannel>(u"channel");
    v.recipient = in.required<QString>(u"recipient");
    v.sentAt = in.required(u"sentAt", DateForm::ReferenceSeconds);
    return v;
}

void SentPayload::encode(JsonWriter &out) const
{
    out.put(u"channel", channel);
    out.put(u"recipient", recipient);
    // The form must match the one in decode. Midnight UTC on 2 January 2001 is written as 86400;
    // read as seconds since 1970 it would land 978307200 seconds too early.
    out.put(u"sentAt", sentAt, DateForm::ReferenceSeconds);
}

} // namespace quillstead
