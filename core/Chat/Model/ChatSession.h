#pragma once

// A conversation as stored (JsonEncoder/JsonDecoder::chatPersistence) and synced. Equality is
// memberwise over all fields.

#include "core/Chat/Model/ChatWireEnums.h"
#include "core/Services/Coding/ChatDateCoding.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace quillstead {

// A random UUID in canonical upper-case text (36 characters).
QString newChatId();

struct ChatSession
{
    // Defined in the source file: an inline QString is initialised at start by every file that includes this.
    static const QString assistantId;
    static const QString catchupId;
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

} // namespace quillstead
