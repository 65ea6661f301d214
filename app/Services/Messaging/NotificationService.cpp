#include "app/Services/Messaging/NotificationService.h"

namespace quillstead {

void NotificationService::notifyExternalReply(const ChatSession &, const QString &, const QString &, bool) { }

} // namespace quillstead
