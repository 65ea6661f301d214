#include "app/Services/Messaging/SlackMirrorService.h"

#include "core/Services/Diagnostics/Logger.h"

namespace quillstead {

void SlackMirrorService::evict(const QString &) { }

void SlackMirrorService::setSeenTs(const QString &, const QString &, const QString &, const std::optional<QString> &) {
}

void SlackMirrorService::start(ChatViewModel &)
{
    static bool logged = false;
    if (!std::exchange(logged, true))
        qCInfo(Log::app, "SlackMirrorService.start: the 15 s Slack mirror is not built yet — not polling");
}

void SlackMirrorService::stopPolling() { }

} // namespace quillstead
