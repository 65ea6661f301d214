#include "app/Chat/ChatViewModel.h"

namespace quillstead {

QCoro::Task<void> ChatViewModel::pullFromServer()
{
    co_return;
}

QCoro::Task<void> ChatViewModel::deleteMessage(ChatMessage message)
{
    Q_UNUSED(message);
    co_return;
}

int ChatViewModel::applyRemoteDeletions(const QSet<QString> &deletedIds, const QString &threadId)
{
    Q_UNUSED(deletedIds);
    Q_UNUSED(threadId);
    return 0;
}

} // namespace quillstead
