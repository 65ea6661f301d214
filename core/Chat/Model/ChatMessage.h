#pragma once

// One message of a conversation as stored (JsonEncoder/JsonDecoder::chatPersistence) and synced.
// Equality is memberwise over all fields.

#include "core/Chat/Model/ChatWireEnums.h"
#include "core/Chat/Model/WorkSteps.h"
#include "core/Services/Coding/ChatDateCoding.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace quillstead {

// A Drive file shown as a chip under a message.
struct DriveFileRef
{
    QString fileId;
    QString name;
    QString mimeType;
    std::optional<QString> webViewLink;
    std::optional<QString> thumbnailLink;
    std::optional<qint64> sizeBytes;
    bool isGoogleDoc = false;

    static DriveFileRef decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const DriveFileRef &) const = default;
};

class ChatMessage : public DelegationCandidate
{
public:
    QString id;
    QString sessionId;
    MessageRole role = MessageRole::user;
    QString body; // markdown; may be empty for card kinds
    MessageStatus status = MessageStatus::pending;
    QDateTime createdAt;
    QStringList attachmentIds; // always written, also when empty
    std::optional<QList<DriveFileRef>> driveFiles;
    std::optional<QString> usedSkill;
    std::optional<MessageKind> kind;   // absent: plain text
    std::optional<QByteArray> payload; // UTF-8 JSON of the type `kind` names; base64 in the stored form
    std::optional<QDateTime> cancelledAt;
    std::optional<QString> source;
    std::optional<QString> cronJobName;
    std::optional<QStringList> mirrorThreadIds;
    std::optional<QString> resolvesMessageId; // incoming reply: the delegation it answers
    std::optional<WorkSummary> workSummary;

    ChatMessage() = default;
    // Memberwise, in field order.
    ChatMessage(QString id, QString sessionId, MessageRole role, QString body, MessageStatus status,
                QDateTime createdAt, QStringList attachmentIds = {},
                std::optional<QList<DriveFileRef>> driveFiles = std::nullopt,
                std::optional<QString> usedSkill = std::nullopt, std::optional<MessageKind> kind = std::nullopt,
                std::optional<QByteArray> payload = std::nullopt, std::optional<QDateTime> cancelledAt = std::nullopt,
                std::optional<QString> source = std::nullopt, std::optional<QString> cronJobName = std::nullopt,
                std::optional<QStringList> mirrorThreadIds = std::nullopt,
                std::optional<QString> resolvesMessageId = std::nullopt,
                std::optional<WorkSummary> workSummary = std::nullopt);

    // Factories: a new id and the clock's now as createdAt.
    static ChatMessage user(const QString &sessionId, const QString &body, const QStringList &attachmentIds);
    static ChatMessage assistant(const QString &sessionId, const QString &body, MessageKind kind,
                                 const std::optional<QByteArray> &payload, MessageStatus status,
                                 const std::optional<QStringList> &mirrorThreadIds);
    static ChatMessage external(const QString &sessionId, const QString &body, const std::optional<QByteArray> &payload,
                                const std::optional<QString> &resolvesMessageId);

    MessageKind resolvedKind() const override { return kind.value_or(MessageKind::text); }
    QString candidateId() const override { return id; }

    static ChatMessage decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const ChatMessage &) const = default;
};

} // namespace quillstead
