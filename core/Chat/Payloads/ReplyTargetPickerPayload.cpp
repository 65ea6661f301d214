/*
 * Maps the picker and its nested candidates to JSON and back. The outer decode and encode handle
 * the list as a whole, and each element goes through Candidate's own pair, so a field added to a
 * candidate has to be added to both of its methods.
 */
#include "core/Chat/Payloads/ReplyTargetPickerPayload.h"

namespace quillstead {

using Candidate = ReplyTargetPickerPayload::Candidate;

Candidate Candidate::decode(const JsonReader &in)
{
    Candidate v;
    v.id = in.required<QString>(u"id");
    v.channel = in.required<Channel>(u"channel");
    v.contactDisplay = in.required<QString>(u"contactDisplay");
    v.subjectOrPreview = in.required<QString>(u"subjectOrPreview");
    // Only this and inReplyToMessageId may be absent from a candidate; the other keys have to be
    // present, even if their text is empty.
    v.lastMessageAtIso = in.optional<QString>(u"lastMessageAtIso");
    v.threadRef = in.required<QString>(u"threadRef");
    v.inReplyToMessageId = in.optional<QString>(u"inReplyToMessageId");
    return v;
}

void Candidate::encode(JsonWriter &out) const
{
    out.put(u"id", id);
    out.put(u"channel", channel);
    out.put(u"contactDisplay", contactDisplay);
    out.put(u"subjectOrPreview", subjectOrPreview);
    out.putIfPresent(u"lastMessageAtIso", lastMessageAtIso);
    out.put(u"threadRef", threadRef);
    out.putIfPresent(u"inReplyToMessageId", inReplyToMessageId);
}

ReplyTargetPickerPayload ReplyTargetPickerPayload::decode(const JsonReader &in)
{
    ReplyTargetPickerPayload v;
    v.candidates = in.required<QList<Candidate>>(u"candidates");
    v.status = in.required<PickerStatus>(u"status");
    // Not compared with the candidate count or with status here, so a reader should check the
    // range before indexing.
    v.pickedIndex = in.optional<qint64>(u"pickedIndex");
    return v;
}

void ReplyTargetPickerPayload::encode(JsonWriter &out) const
{
    out.put(u"candidates", candidates);
    out.put(u"status", status);
    out.putIfPresent(u"pickedIndex", pickedIndex);
}

} // namespace quillstead
