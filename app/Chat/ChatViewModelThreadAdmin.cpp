#include "app/Chat/ChatViewModel.h"

namespace quillstead {

ChatSession ChatViewModel::createOrFindThread(const QString &recipient, const std::optional<QString> &handle,
                                              ThreadChannel channel)
{
    Q_UNUSED(recipient);
    Q_UNUSED(handle);
    Q_UNUSED(channel);
    return {};
}

void ChatViewModel::insertSent(const QString &threadId, ThreadChannel channel, const QString &recipient)
{
    Q_UNUSED(threadId);
    Q_UNUSED(channel);
    Q_UNUSED(recipient);
}

void ChatViewModel::mutateThread(const QString &threadId, const std::function<void(ChatSession &)> &change)
{
    Q_UNUSED(threadId);
    Q_UNUSED(change);
}

void ChatViewModel::renameThread(const QString &threadId, const QString &title)
{
    Q_UNUSED(threadId);
    Q_UNUSED(title);
}

void ChatViewModel::setPinned(const QString &threadId, bool pinned)
{
    Q_UNUSED(threadId);
    Q_UNUSED(pinned);
}

void ChatViewModel::setThreadStatus(const QString &threadId, ThreadStatus status)
{
    Q_UNUSED(threadId);
    Q_UNUSED(status);
}

void ChatViewModel::setNotificationMute(const QString &threadId, const std::optional<QDateTime> &mutedUntil)
{
    Q_UNUSED(threadId);
    Q_UNUSED(mutedUntil);
}

void ChatViewModel::setNotificationSound(const QString &threadId, bool enabled)
{
    Q_UNUSED(threadId);
    Q_UNUSED(enabled);
}

void ChatViewModel::markThreadStatus(const QString &threadId, ThreadStatus status)
{
    Q_UNUSED(threadId);
    Q_UNUSED(status);
}

void ChatViewModel::attachExternalRef(const QString &threadId, const QString &ref, const std::optional<QString> &ts)
{
    Q_UNUSED(threadId);
    Q_UNUSED(ref);
    Q_UNUSED(ts);
}

void ChatViewModel::deleteThread(const QString &threadId)
{
    Q_UNUSED(threadId);
}

} // namespace quillstead
