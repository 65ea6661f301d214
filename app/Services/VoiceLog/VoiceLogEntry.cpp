/*
 * Converts voice log entries to JSON and back, one entry through a reader or writer and a whole
 * list through the plain encoder and decoder. Both directions must agree on keys and date form, or
 * lists already stored stop loading.
 */
#include "app/Services/VoiceLog/VoiceLogEntry.h"

#include "core/Services/Coding/ChatDateCoding.h"

namespace quillstead {

VoiceLogEntry VoiceLogEntry::decode(const JsonReader &in)
{
    VoiceLogEntry entry;
    entry.id = in.required<QString>(u"id");
    entry.transcript = in.required<QString>(u"transcript");
    entry.at = in.required(u"at", DateForm::ReferenceSeconds);
    entry.threadId = in.required<QString>(u"threadId");
    entry.messageId = in.optional<QString>(u"messageId");
    entry.routeLabel = in.optional<QString>(u"routeLabel");
    return entry;
}

void VoiceLogEntry::encode(JsonWriter &out) const
{
    out.put(u"id", id);
    out.put(u"transcript", transcript);
    out.put(u"at", at, DateForm::ReferenceSeconds);
    out.put(u"threadId", threadId);
    out.putIfPresent(u"messageId", messageId);
    out.putIfPresent(u"routeLabel", routeLabel);
}

namespace VoiceLogCoding {

QByteArray encode(const QList<VoiceLogEntry> &entries)
{
    return JsonEncoder::plain().encode(entries);
}

std::optional<QList<VoiceLogEntry>> decode(const QByteArray &bytes, QString *error)
{
    // Only a DecodingError becomes an empty result; other exceptions pass to the caller. The
    // message is written only when the caller gave somewhere to put it.
    try {
        return JsonDecoder::plain().decode<QList<VoiceLogEntry>>(bytes);
    } catch (const DecodingError &failure) {
        if (error)
            *error = failure.message();
        return std::nullopt;
    }
}

} // namespace VoiceLogCoding

} // namespace quillstead
