/*
 * Turns wire records into chat values and chat values into upload bodies. On the way in, the title
 * or body is settled first, from plain text or by Base64 decoding and then opening the seal, and
 * the dates and enum texts are read after it; the first step that fails gives the refusal for the
 * whole record. The list functions run this for each record and drop the refused ones. On the way
 * out nothing is sealed, and optional fields that are not set are left out. The code keeps no
 * state: the caller passes the key.
 */
#include "core/Chat/Store/SyncWire.h"

#include "core/Chat/Model/LocalAttachmentID.h"
#include "core/Chat/Store/ChatCrypto.h"
#include "core/Services/Coding/Utf8.h"

#include <QJsonArray>

namespace quillstead {

// ------------------------------------------------------------------------------------------------
// Routing

std::optional<RouteProjectResult> RouteProjectResult::read(const QByteArray &body)
{
    const QJsonValue document = JsonDecoder::plain().decode<QJsonValue>(body);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.toObject();
    RouteProjectResult result;
    const QJsonValue suggested = object.value(QLatin1String("suggested_project_id"));
    // An empty id counts as no suggestion, so a caller that finds a value can rely on it having
    // text.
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
    // The decoder reports bad Base64 by throwing; caught here, it costs one record and not the
    // whole pull.
    try {
        return decodeJsonValue<QByteArray>(QJsonValue(text), JsonContext{});
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}

// Keeps two failures apart: openText returns none when the seal does not authenticate and throws
// when the opened bytes are not UTF-8. A key of the wrong length also gives none, and so ends as
// sealBroken.
WireConversion<QString> openSealed(const QByteArray &sealed, const QByteArray &key)
{
    try {
        if (std::optional<QString> text = ChatCrypto::openText(sealed, key))
            return *std::move(text);
        return WireRefusal::sealBroken;
    } catch (const ChatCrypto::CryptoError &) {
        // openFailed is the one CryptoError that openText raises, so the kind need not be looked
        // at.
        return WireRefusal::notUtf8;
    }
}

bool hasText(const std::optional<QString> &value)
{
    return value && !value->isEmpty();
}

// A title is required: with both fields absent or empty the session is refused. A sealed title
// that opens to empty text is accepted, since only the wire fields are tested for text.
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

// Falls through to the kind check when there is no sealed body, no key or no valid Base64. Once
// the Base64 decodes, the result of opening it is final: a message with a kind and a damaged seal
// is refused as sealBroken, while the same message without a key converts with an empty body.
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

WireConversion<ChatSession> SyncWire::toSession(const SessionWire &wire, const std::optional<QByteArray> &key)
{
    const WireConversion<QString> title = sessionTitle(wire, key);
    // The refusal is passed on by itself because a WireConversion<QString> is another type than
    // the one returned here.
    if (!title)
        return *title.refusal();
    const std::optional<QDateTime> created = SyncWire::date(wire.created_at);
    const std::optional<QDateTime> updated = SyncWire::date(wire.updated_at);
    if (!created || !updated)
        return WireRefusal::encoding;
    ChatSession session;
    session.id = wire.id;
    session.title = *title.value();
    session.createdAt = *created;
    session.updatedAt = *updated;
    session.recipientName = wire.recipient_name;
    session.recipientHandle = wire.recipient_handle;
    session.channel = fromWire<ThreadChannel>(wire.channel);
    // A status that is not known leaves the field unset and the session still converts; toMessage
    // is stricter and refuses the record.
    if (wire.status)
        session.status = fromRawValue<ThreadStatus>(*wire.status);
    return session;
}

WireConversion<ChatMessage> SyncWire::toMessage(const MessageWire &wire, const std::optional<QByteArray> &key)
{
    const WireConversion<QString> body = messageBodyText(wire, key);
    if (!body)
        return *body.refusal();
    const std::optional<MessageRole> readRole = fromRawValue<MessageRole>(wire.role);
    // An absent status becomes none here, so the check below treats it like an unknown one.
    const std::optional<MessageStatus> readStatus
        = wire.status ? fromRawValue<MessageStatus>(*wire.status) : std::nullopt;
    const std::optional<QDateTime> created = SyncWire::date(wire.created_at);
    // All three must be read before the message is built, since its constructor takes plain values
    // and not optionals.
    if (!readRole || !readStatus || !created)
        return WireRefusal::encoding;
    ChatMessage message(wire.id, wire.session_id, *readRole, *body.value(), *readStatus, *created,
                        wire.attachment_ids.value_or(QStringList()));
    message.usedSkill = wire.used_skill;
    if (wire.kind)
        message.kind = fromRawValue<MessageKind>(*wire.kind);
    // The payload is kept as raw UTF-8 bytes and is not parsed here, so malformed JSON does not
    // refuse the message.
    if (wire.payload_json)
        message.payload = wire.payload_json->toUtf8();
    message.source = wire.source;
    message.cronJobName = wire.cron_job_name;
    message.resolvesMessageId = wire.resolves_message_id;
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
    // The title goes out in plain text even when it arrived sealed. These four fields are sent for
    // every session; those below only when set, so an unset one is missing from the object and not
    // null.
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
    // Attachment ids pass through serverVisible first, which drops the ones that exist only on
    // this computer; if none remain, an empty array is sent.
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
        // A JSON string can hold only text, so bytes that are not UTF-8 cannot be sent; the
        // message then goes out without payload_json and is not held back.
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
    // With no projects the request still carries the key, with an empty array.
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
        // The refusal is dropped here, so the result may be shorter than the input and positions
        // in the two lists need not match. A caller that needs the reason has to call toSession
        // itself.
        if (WireConversion<ChatSession> converted = toSession(record, key))
            out.append(*converted.value());
    }
    return out;
}

QList<ChatMessage> SyncWire::messages(const QList<MessageWire> &records, const std::optional<QByteArray> &key)
{
    QList<ChatMessage> out;
    for (const MessageWire &record : records) {
        if (WireConversion<ChatMessage> converted = toMessage(record, key))
            out.append(*converted.value());
    }
    return out;
}

} // namespace quillstead
