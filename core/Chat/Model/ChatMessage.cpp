/*
 * Builds chat messages and maps them, together with their Drive file references, to and from JSON
 * objects. The factories hand the leading fields to the memberwise constructor and then set
 * optional ones by name, taking the id from newChatId and the time from the shared clock. decode
 * and encode use the same keys and the same split between required and optional fields. A field
 * added to one must be added to the other, or it is lost when a message is stored and loaded
 * again.
 */
#include "core/Chat/Model/ChatMessage.h"

#include "core/Chat/Model/ChatSession.h"
#include "core/Services/Async/Clock.h"

namespace quillstead {

// ---------------------------------------------------------------------------------------------
// DriveFileRef

DriveFileRef DriveFileRef::decode(const JsonReader &in)
{
    DriveFileRef f;
    f.fileId = in.required<QString>(u"fileId");
    f.name = in.required<QString>(u"name");
    f.mimeType = in.required<QString>(u"mimeType");
    // The links and the size may be missing. They then stay nullopt, which is not the same as an
    // empty link or a size of 0.
    f.webViewLink = in.optional<QString>(u"webViewLink");
    f.thumbnailLink = in.optional<QString>(u"thumbnailLink");
    f.sizeBytes = in.optional<qint64>(u"sizeBytes");
    f.isGoogleDoc = in.required<bool>(u"isGoogleDoc");
    return f;
}

void DriveFileRef::encode(JsonWriter &out) const
{
    out.put(u"fileId", fileId);
    out.put(u"name", name);
    out.put(u"mimeType", mimeType);
    // An absent value leaves its key out, so a reference decoded without a size is written without
    // one too and does not gain a 0.
    out.putIfPresent(u"webViewLink", webViewLink);
    out.putIfPresent(u"thumbnailLink", thumbnailLink);
    out.putIfPresent(u"sizeBytes", sizeBytes);
    out.put(u"isGoogleDoc", isGoogleDoc);
}

// ---------------------------------------------------------------------------------------------
// ChatMessage

ChatMessage::ChatMessage(QString id, QString sessionId, MessageRole role, QString body, MessageStatus status,
                         QDateTime createdAt, QStringList attachmentIds, std::optional<QList<DriveFileRef>> driveFiles,
                         std::optional<QString> usedSkill, std::optional<MessageKind> kind,
                         std::optional<QByteArray> payload, std::optional<QDateTime> cancelledAt,
                         std::optional<QString> source, std::optional<QString> cronJobName,
                         std::optional<QStringList> mirrorThreadIds, std::optional<QString> resolvesMessageId,
                         std::optional<WorkSummary> workSummary)
    : id(std::move(id))
    , sessionId(std::move(sessionId))
    , role(role)
    , body(std::move(body))
    , status(status)
    , createdAt(std::move(createdAt))
    , attachmentIds(std::move(attachmentIds))
    , driveFiles(std::move(driveFiles))
    , usedSkill(std::move(usedSkill))
    , kind(kind)
    , payload(std::move(payload))
    , cancelledAt(std::move(cancelledAt))
    , source(std::move(source))
    , cronJobName(std::move(cronJobName))
    , mirrorThreadIds(std::move(mirrorThreadIds))
    , resolvesMessageId(std::move(resolvesMessageId))
    , workSummary(std::move(workSummary))
{
}

// The message starts as pending, which blocksResend does not hold back. Two calls with the same
// text give two messages with different ids.
ChatMessage ChatMessage::user(const QString &sessionId, const QString &body, const QStringList &attachmentIds)
{
    ChatMessage m(newChatId(), sessionId, MessageRole::user, body, MessageStatus::pending, Clock::shared().now(),
                  attachmentIds);
    m.kind = MessageKind::text; // explicit, so the stored form carries "kind": "text"
    return m;
}

// Kind and status are the caller's choice here, unlike in the other two factories. The kind
// matters later: with draft, emailProposal, slackProposal or sent the message can be picked by
// ClosureEdge::originatingDelegationId, with another kind it is passed over. Kind and payload are
// stored as given, so the caller must pass a payload that fits the kind.
ChatMessage ChatMessage::assistant(const QString &sessionId, const QString &body, MessageKind kind,
                                   const std::optional<QByteArray> &payload, MessageStatus status,
                                   const std::optional<QStringList> &mirrorThreadIds)
{
    ChatMessage m(newChatId(), sessionId, MessageRole::assistant, body, status, Clock::shared().now());
    m.kind = kind;
    m.payload = payload;
    m.mirrorThreadIds = mirrorThreadIds;
    return m;
}

// Starts as sent, so blocksResend holds for it from the beginning. The externalReply kind also
// keeps a reply from being picked as the origin of a delegation itself.
ChatMessage ChatMessage::external(const QString &sessionId, const QString &body,
                                  const std::optional<QByteArray> &payload,
                                  const std::optional<QString> &resolvesMessageId)
{
    ChatMessage m(newChatId(), sessionId, MessageRole::external, body, MessageStatus::sent, Clock::shared().now());
    m.kind = MessageKind::externalReply;
    m.payload = payload;
    m.resolvesMessageId = resolvesMessageId;
    return m;
}

ChatMessage ChatMessage::decode(const JsonReader &in)
{
    ChatMessage m;
    m.id = in.required<QString>(u"id");
    m.sessionId = in.required<QString>(u"sessionId");
    m.role = in.required<MessageRole>(u"role");
    m.body = in.required<QString>(u"body");
    m.status = in.required<MessageStatus>(u"status");
    m.createdAt = in.required<QDateTime>(u"createdAt");
    m.attachmentIds = in.required<QStringList>(u"attachmentIds");
    m.driveFiles = in.optional<QList<DriveFileRef>>(u"driveFiles");
    m.usedSkill = in.optional<QString>(u"usedSkill");
    // A missing kind stays nullopt and is not turned into text; resolvedKind() supplies that
    // default on reading. Equality sees the difference: a message without a kind and one with
    // MessageKind::text both resolve to text but do not compare equal.
    m.kind = in.optional<MessageKind>(u"kind");
    m.payload = in.optional<QByteArray>(u"payload");
    m.cancelledAt = in.optional<QDateTime>(u"cancelledAt");
    m.source = in.optional<QString>(u"source");
    m.cronJobName = in.optional<QString>(u"cronJobName");
    m.mirrorThreadIds = in.optional<QStringList>(u"mirrorThreadIds");
    m.resolvesMessageId = in.optional<QString>(u"resolvesMessageId");
    m.workSummary = in.optional<WorkSummary>(u"workSummary");
    return m;
}

void ChatMessage::encode(JsonWriter &out) const
{
    out.put(u"id", id);
    out.put(u"sessionId", sessionId);
    out.put(u"role", role);
    out.put(u"body", body);
    out.put(u"status", status);
    out.put(u"createdAt", createdAt);
    // decode reads this key with required, so an empty list cannot be left out the way the absent
    // optional fields below are.
    out.put(u"attachmentIds", attachmentIds);
    out.putIfPresent(u"driveFiles", driveFiles);
    out.putIfPresent(u"usedSkill", usedSkill);
    out.putIfPresent(u"kind", kind);
    out.putIfPresent(u"payload", payload);
    out.putIfPresent(u"cancelledAt", cancelledAt);
    out.putIfPresent(u"source", source);
    out.putIfPresent(u"cronJobName", cronJobName);
    out.putIfPresent(u"mirrorThreadIds", mirrorThreadIds);
    out.putIfPresent(u"resolvesMessageId", resolvesMessageId);
    out.putIfPresent(u"workSummary", workSummary);
}

} // namespace quillstead
