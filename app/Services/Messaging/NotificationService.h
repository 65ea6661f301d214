#pragma once

#include "core/Services/Config/SharedInstance.h"

#include <QString>

namespace quillstead {

struct ChatSession;

// Local notifications of the chat. Until the messaging actions exist it shows nothing; tests
// override the shared instance to see what would have been shown.
class NotificationService
{
public:
    virtual ~NotificationService() = default;

    static NotificationService &shared() { return SharedInstance<NotificationService>::get(); }

    // A reply or a scheduled job's message arrived in `thread`.
    virtual void notifyExternalReply(const ChatSession &thread, const QString &senderName, const QString &body,
                                     bool isActiveThread);
};

} // namespace quillstead
