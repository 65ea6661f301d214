#pragma once

// Chat sessions and messages: the values every part of the application passes around, stores
// (JsonEncoder/JsonDecoder::chatPersistence) and syncs. Equality is memberwise over all fields.

#include "core/Chat/ChatDateCoding.h"
#include "core/Chat/ChatWireEnums.h"
#include "core/Chat/WorkSteps.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace quillstead {

// A random UUID in canonical upper-case text (36 characters).
QString newChatId();

struct ChatSession
{
    static inline const QString assistantId = QStringLiteral("assistant");
    static inline const QString catchupId = QStringLiteral("catchup-default");
    // Notifications muted further ahead than this count as muted for good.
    static constexpr qint64 mutedForeverAfterSeconds = 31'536'000;

    QString id;
    QString title;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QString> recipientName;
    std::optional<QString> recipientHandle;
    std::optional<ThreadChannel> channel;
    std::optional<QString> externalThreadRef;
    std::optional<bool> pinned;
    std::optional<ThreadStatus> status;
    std::optional<QDateTime> notificationMutedUntil;
    std::optional<bool> notificationSoundEnabled;

    // Factories: a new id (fixed for catchup and assistant) and one reading of the clock for both
    // dates. `new(title:)` is spelled newSession because `new` is reserved.
    static ChatSession newSession(const QString &title);
    static ChatSession catchup();
    static ChatSession assistant();
    static ChatSession project(const QString &named);
    static ChatSession delegation(const QString &recipient, const std::optional<QString> &handle, ThreadChannel channel,
                                  const std::optional<QString> &externalRef);

    ThreadChannel resolvedChannel() const { return channel.value_or(ThreadChannel::assistant); }
    ThreadStatus resolvedStatus() const { return status.value_or(ThreadStatus::active); }
    bool isAssistant() const { return id == assistantId; }
    bool isCatchup() const { return id == catchupId; }
    bool isProject() const { return channel == ThreadChannel::project; }
    // Sessions from before channels existed.
    bool isLegacy() const { return !isAssistant() && !isCatchup() && !channel; }
    // Both read the shared clock.
    bool isNotificationsMuted() const;
    bool isNotificationsMutedForever() const;
    bool notificationSoundOn() const { return notificationSoundEnabled.value_or(true); }

    static ChatSession decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const ChatSession &) const = default;
};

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
    std::optional<MessageKind> kind; // absent: plain text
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
    static ChatMessage external(const QString &sessionId, const QString &body,
                                const std::optional<QByteArray> &payload,
                                const std::optional<QString> &resolvesMessageId);

    MessageKind resolvedKind() const override { return kind.value_or(MessageKind::text); }
    QString candidateId() const override { return id; }

    static ChatMessage decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const ChatMessage &) const = default;
};

} // namespace quillstead
