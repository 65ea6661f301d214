/*
 * Reads and writes the origin of a reply from another channel under the same five keys in both
 * directions, so a key renamed in decode must be renamed in encode too, or one can't read what the
 * other wrote.
 */
#include "core/Chat/Payloads/ExternalReplyPayload.h"

namespace quillstead {

ExternalReplyPayload ExternalReplyPayload::decode(const JsonReader &in)
{
    ExternalReplyPayload v;
    v.channel = in.required<ThreadChannel>(u"channel");
    v.senderName = in.required<QString>(u"senderName");
    v.senderHandle = in.optional<QString>(u"senderHandle");
    v.externalTs = in.required<QString>(u"externalTs");
    v.sourceLink = in.optional<QString>(u"sourceLink");
    return v;
}

void ExternalReplyPayload::encode(JsonWriter &out) const
{
    out.put(u"channel", channel);
    out.put(u"senderName", senderName);
    out.putIfPresent(u"senderHandle", senderHandle);
    out.put(u"externalTs", externalTs);
    out.putIfPresent(u"sourceLink", sourceLink);
}

} // namespace quillstead
