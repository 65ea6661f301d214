#pragma once

// Stand-ins of the messaging services that record what the chat asked of them, installed as the
// shared instances for the scope. Header-only: the support library does not link the app.

#include "app/Services/Messaging/NotificationService.h"
#include "app/Services/Messaging/SlackMirrorService.h"
#include "core/Chat/Model/ChatSession.h"

#include <QList>

namespace quillstead::test {

class RecordingNotificationService final : public NotificationService
{
public:
    struct Notice
    {
        QString threadId;
        QString senderName;
        QString body;
        bool isActiveThread = false;
        bool operator==(const Notice &) const = default;
    };

    QList<Notice> notices;

    void notifyExternalReply(const ChatSession &thread, const QString &senderName, const QString &body,
                             bool isActiveThread) override
    {
        notices.append({thread.id, senderName, body, isActiveThread});
    }

private:
    SharedInstance<NotificationService>::ScopedOverride m_installed{this};
};

class RecordingSlackMirror final : public SlackMirrorService
{
public:
    struct SeenTs
    {
        QString threadId;
        QString channelId;
        QString ts;
        std::optional<QString> teamId;
        bool operator==(const SeenTs &) const = default;
    };

    QStringList evicted;
    QList<SeenTs> seen;

    void evict(const QString &threadId) override { evicted.append(threadId); }
    void setSeenTs(const QString &threadId, const QString &channelId, const QString &ts,
                   const std::optional<QString> &teamId) override
    {
        seen.append({threadId, channelId, ts, teamId});
    }

private:
    SharedInstance<SlackMirrorService>::ScopedOverride m_installed{this};
};

} // namespace quillstead::test
