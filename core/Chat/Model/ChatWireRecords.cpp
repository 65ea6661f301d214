/*
 * Maps the session and message records exchanged with the backend to and from JSON with snake_case
 * keys. Role, status, kind, channel and dates remain plain strings at this level, so an unknown
 * name or an odd date does not make decoding fail here; turning them into typed values is a
 * separate step, such as fromWire for the channel. The two response types wrap lists of these
 * records.
 */
#include "core/Chat/Model/ChatWireRecords.h"

namespace quillstead {

SessionWire SessionWire::decode(const JsonReader &in)
{
    SessionWire s;
    s.id = in.required<QString>(u"id");
    s.title_ciphertext = in.optional<QString>(u"title_ciphertext");
    s.title_plaintext = in.optional<QString>(u"title_plaintext");
    s.created_at = in.required<QString>(u"created_at");
    s.updated_at = in.required<QString>(u"updated_at");
    s.recipient_name = in.optional<QString>(u"recipient_name");
    s.recipient_handle = in.optional<QString>(u"recipient_handle");
    // Kept as text, so a channel this build does not know survives decoding and encoding
    // unchanged.
    s.channel = in.optional<QString>(u"channel");
    s.status = in.optional<QString>(u"status");
    return s;
}

void SessionWire::encode(JsonWriter &out) const
{
    out.put(u"id", id);
    out.putIfPresent(u"title_ciphertext", title_ciphertext);
    out.putIfPresent(u"title_plaintext", title_plaintext);
    out.put(u"created_at", created_at);
    out.put(u"updated_at", updated_at);
    out.putIfPresent(u"recipient_name", recipient_name);
    out.putIfPresent(u"recipient_handle", recipient_handle);
    out.putIfPresent(u"channel", channel);
    out.putIfPresent(u"status", status);
}

MessageWire MessageWire::decode(const JsonReader &in)
{
    MessageWire m;
    m.id = in.required<QString>(u"id");
    m.session_id = in.required<QString>(u"session_id");
    m.role = in.required<QString>(u"role");
    // Both body forms are optional, so a record with neither still decodes, and code using it has
    // to handle that case.
    m.body_ciphertext = in.optional<QString>(u"body_ciphertext");
    m.status = in.optional<QString>(u"status");
    m.created_at = in.required<QString>(u"created_at");
    m.attachment_ids = in.optional<QStringList>(u"attachment_ids");
    m.body_plaintext = in.optional<QString>(u"body_plaintext");
    m.source = in.optional<QString>(u"source");
    m.cron_job_name = in.optional<QString>(u"cron_job_name");
    m.kind = in.optional<QString>(u"kind");
    // JSON held as text inside a string, not as a nested object. ChatMessage::payload holds bytes
    // instead.
    m.payload_json = in.optional<QString>(u"payload_json");
    m.used_skill = in.optional<QString>(u"used_skill");
    m.resolves_message_id = in.optional<QString>(u"resolves_message_id");
    return m;
}

void MessageWire::encode(JsonWriter &out) const
{
    out.put(u"id", id);
    out.put(u"session_id", session_id);
    out.put(u"role", role);
    out.putIfPresent(u"body_ciphertext", body_ciphertext);
    out.putIfPresent(u"status", status);
    out.put(u"created_at", created_at);
    out.putIfPresent(u"attachment_ids", attachment_ids);
    out.putIfPresent(u"body_plaintext", body_plaintext);
    out.putIfPresent(u"source", source);
    out.putIfPresent(u"cron_job_name", cron_job_name);
    out.putIfPresent(u"kind", kind);
    out.putIfPresent(u"payload_json", payload_json);
    out.putIfPresent(u"used_skill", used_skill);
    out.putIfPresent(u"resolves_message_id", resolves_message_id);
}

SessionsResponse SessionsResponse::decode(const JsonReader &in)
{
    return {in.required<QList<SessionWire>>(u"sessions")};
}

void SessionsResponse::encode(JsonWriter &out) const
{
    out.put(u"sessions", sessions);
}

MessagesResponse MessagesResponse::decode(const JsonReader &in)
{
    // A missing deleted_ids means that nothing was deleted and becomes an empty list, so callers
    // need no separate case for it. The values in the braces are positional: messages first, then
    // deleted ids.
    return {in.required<QList<MessageWire>>(u"messages"),
            in.optional<QStringList>(u"deleted_ids").value_or(QStringList())};
}

void MessagesResponse::encode(JsonWriter &out) const
{
    out.put(u"messages", messages);
    // Written even when empty: an answer read without this key is written back with an empty list.
    out.put(u"deleted_ids", deleted_ids);
}

} // namespace quillstead
