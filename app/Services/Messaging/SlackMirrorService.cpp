#include "app/Services/Messaging/SlackMirrorService.h"

namespace quillstead {

void SlackMirrorService::evict(const QString &) { }

void SlackMirrorService::setSeenTs(const QString &, const QString &, const QString &, const std::optional<QString> &) {
}

} // namespace quillstead
