#pragma once

#include "core/Services/Config/SharedInstance.h"

#include <QString>
#include <optional>

namespace quillstead {

class ChatViewModel;

// The mirror of Slack replies into chat threads. Until it exists it keeps nothing; tests override
// the shared instance to see the calls.
class SlackMirrorService
{
public:
    virtual ~SlackMirrorService() = default;

    static SlackMirrorService &shared() { return SharedInstance<SlackMirrorService>::get(); }

    // Starts the 15 s mirror into the chat; until the mirror exists it logs that, once.
    virtual void start(ChatViewModel &chat);
    // Cancels the polling task (sign-out).
    virtual void stopPolling();

    // Forgets what it mirrored into a deleted thread.
    virtual void evict(const QString &threadId);
    // Treats the Slack message `ts` of the channel as already seen for the thread.
    virtual void setSeenTs(const QString &threadId, const QString &channelId, const QString &ts,
                           const std::optional<QString> &teamId);
};

} // namespace quillstead
