#include "core/Chat/Store/SyncWire.h"

#include "core/Chat/Model/LocalAttachmentID.h"
#include "core/Chat/Store/ChatCrypto.h"
#include "core/Services/Coding/Utf8.h"

#include <QJsonArray>

namespace quillstead {

// ------------------------------------------------------------------------------------------------
// Records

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
    m.body_ciphertext = in.optional<QString>(u"body_ciphertext");
    m.status = in.required<QString>(u"status");
    m.created_at = in.required<QString>(u"created_at");
    m.attachment_ids = in.optional<QStringList>(u"attachment_ids");
    m.body_plaintext = in.optional<QString>(u"body_plaintext");
    m.source = in.optional<QString>(u"source");
    m.cron_job_name = in.optional<QString>(u"cron_job_name");
    m.kind = in.optional<QString>(u"kind");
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
    out.put(u"status", status);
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
    return {in.required<QList<MessageWire>>(u"messages"),
            in.optional<QStringList>(u"deleted_ids").value_or(QStringList())};
}

void MessagesResponse::encode(JsonWriter &out) const
{
    out.put(u"messages", messages);
    out.put(u"deleted_ids", deleted_ids);
}

std::optional<RouteProjectResult> RouteProjectResult::read(const QByteArray &body)
{
    const QJsonValue document = JsonDecoder::plain().decode<QJsonValue>(body);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.toObject();
    RouteProjectResult result;
    const QJsonValue suggested = object.value(QLatin1String("suggested_project_id"));
    if (suggested.isString() && !suggested.toString().isEmpty())
        result.suggestedProjectId = suggested.toString();
    const QJsonValue confidence = object.value(QLatin1String("confidence"));
    if (confidence.isDouble())
        result.confidence = confidence.toDouble();
    const QJsonValue reason = object.value(QLatin1String("reason"));
    if (reason.isString())
        result.reason = reason.toString();
    return result;
}

// ------------------------------------------------------------------------------------------------
// Conversion

namespace {

// The standard alphabet with padding, through the chat coder's own strict reading.
std::optional<QByteArray> strictBase64(const QString &text)
{
    try {
        return decodeJsonValue<QByteArray>(QJsonValue(text), JsonContext{});
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}

WireConversion<QString> openSealed(const QByteArray &sealed, const QByteArray &key)
{
    try {
        if (std::optional<QString> text = ChatCrypto::openText(sealed, key))
            return *std::move(text);
        return WireRefusal::sealBroken;
    } catch (const ChatCrypto::CryptoError &) {
        return WireRefusal::notUtf8;
    }
}

bool hasText(const std::optional<QString> &value)
{
    return value && !value->isEmpty();
}

WireConversion<QString> sessionTitle(const SessionWire &wire, const std::optional<QByteArray> &key)
{
    if (hasText(wire.title_plaintext))
        return *wire.title_plaintext;
    if (!hasText(wire.title_ciphertext))
        return WireRefusal::encoding;
    const std::optional<QByteArray> sealed = strictBase64(*wire.title_ciphertext);
    if (!sealed || !key)
        return WireRefusal::encoding;
    return openSealed(*sealed, *key);
}

WireConversion<QString> messageBodyText(const MessageWire &wire, const std::optional<QByteArray> &key)
{
    if (hasText(wire.body_plaintext))
        return *wire.body_plaintext;
    if (hasText(wire.body_ciphertext) && key) {
        if (const std::optional<QByteArray> sealed = strictBase64(*wire.body_ciphertext))
            return openSealed(*sealed, *key);
    }
    if (wire.kind)
        return QString();
    return WireRefusal::encoding;
}

} // namespace

WireConversion<ChatSession> SessionWire::toSession(const std::optional<QByteArray> &key) const
{
    const WireConversion<QString> title = sessionTitle(*this, key);
    if (!title)
        return *title.refusal();
    const std::optional<QDateTime> created = SyncWire::date(created_at);
    const std::optional<QDateTime> updated = SyncWire::date(updated_at);
    if (!created || !updated)
        return WireRefusal::encoding;
    ChatSession session;
    session.id = id;
    session.title = *title.value();
    session.createdAt = *created;
    session.updatedAt = *updated;
    session.recipientName = recipient_name;
    session.recipientHandle = recipient_handle;
    session.channel = fromWire<ThreadChannel>(channel);
    if (status)
        session.status = fromRawValue<ThreadStatus>(*status);
    return session;
}

WireConversion<ChatMessage> MessageWire::toMessage(const std::optional<QByteArray> &key) const
{
    const WireConversion<QString> body = messageBodyText(*this, key);
    if (!body)
        return *body.refusal();
    const std::optional<MessageRole> readRole = fromRawValue<MessageRole>(role);
    const std::optional<MessageStatus> readStatus = fromRawValue<MessageStatus>(status);
    const std::optional<QDateTime> created = SyncWire::date(created_at);
    if (!readRole || !readStatus || !created)
        return WireRefusal::encoding;
    ChatMessage message(id, session_id, *readRole, *body.value(), *readStatus, *created,
                        attachment_ids.value_or(QStringList()));
    message.usedSkill = used_skill;
    if (kind)
        message.kind = fromRawValue<MessageKind>(*kind);
    if (payload_json)
        message.payload = payload_json->toUtf8();
    message.source = source;
    message.cronJobName = cron_job_name;
    message.resolvesMessageId = resolves_message_id;
    return message;
}

// ------------------------------------------------------------------------------------------------
// Bodies and pulls

QString SyncWire::dateText(const QDateTime &date)
{
    return ChatDateCoding::withFractional().string(date);
}

std::optional<QDateTime> SyncWire::date(QStringView text)
{
    return ChatDateCoding::withFractional().date(text);
}

QJsonObject SyncWire::sessionBody(const ChatSession &session)
{
    QJsonObject body{{QStringLiteral("id"), session.id},
                     {QStringLiteral("title_plaintext"), session.title},
                     {QStringLiteral("created_at"), dateText(session.createdAt)},
                     {QStringLiteral("updated_at"), dateText(session.updatedAt)}};
    if (session.recipientName)
        body.insert(QStringLiteral("recipient_name"), *session.recipientName);
    if (session.recipientHandle)
        body.insert(QStringLiteral("recipient_handle"), *session.recipientHandle);
    if (session.channel)
        body.insert(QStringLiteral("channel"), rawValue(*session.channel));
    if (session.status)
        body.insert(QStringLiteral("status"), rawValue(*session.status));
    return body;
}

QJsonObject SyncWire::messageBody(const ChatMessage &message)
{
    QJsonObject body{{QStringLiteral("id"), message.id},
                     {QStringLiteral("role"), rawValue(message.role)},
                     {QStringLiteral("body_plaintext"), message.body},
                     {QStringLiteral("status"), rawValue(message.status)},
                     {QStringLiteral("created_at"), dateText(message.createdAt)},
                     {QStringLiteral("attachment_ids"),
                      QJsonArray::fromStringList(LocalAttachmentID::serverVisible(message.attachmentIds))}};
    if (message.kind)
        body.insert(QStringLiteral("kind"), rawValue(*message.kind));
    if (message.payload) {
        if (const std::optional<QString> payload = decodeUtf8Strict(*message.payload))
            body.insert(QStringLiteral("payload_json"), *payload);
    }
    if (message.resolvesMessageId)
        body.insert(QStringLiteral("resolves_message_id"), *message.resolvesMessageId);
    return body;
}

QJsonObject SyncWire::routeProjectBody(const QString &transcript, const QString &currentThreadId,
                                       const QList<RouteProjectCandidate> &projects)
{
    QJsonArray candidates;
    for (const RouteProjectCandidate &project : projects)
        candidates.append(QJsonObject{{QStringLiteral("id"), project.id},
                                      {QStringLiteral("title"), project.title},
                                      {QStringLiteral("updated_at"), dateText(project.updatedAt)}});
    return QJsonObject{{QStringLiteral("transcript"), transcript},
                       {QStringLiteral("current_thread_id"), currentThreadId},
                       {QStringLiteral("projects"), candidates}};
}

QList<ChatSession> SyncWire::sessions(const QList<SessionWire> &records, const std::optional<QByteArray> &key)
{
    QList<ChatSession> out;
    for (const SessionWire &record : records) {
        if (WireConversion<ChatSession> converted = record.toSession(key))
            out.append(*converted.value());
    }
    return out;
}

QList<ChatMessage> SyncWire::messages(const QList<MessageWire> &records, const std::optional<QByteArray> &key)
{
    QList<ChatMessage> out;
    for (const MessageWire &record : records) {
        if (WireConversion<ChatMessage> converted = record.toMessage(key))
            out.append(*converted.value());
    }
    return out;
}

} // namespace quillstead
