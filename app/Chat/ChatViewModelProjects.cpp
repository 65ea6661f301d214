#include "app/Chat/ChatViewModel.h"

namespace quillstead {

QList<ChatSession> ChatViewModel::projectThreads() const
{
    return {};
}

std::optional<ChatSession> ChatViewModel::createProject(const QString &named)
{
    Q_UNUSED(named);
    return std::nullopt;
}

void ChatViewModel::presentProjectSuggestion(const QString &projectId, const QString &fromThreadId)
{
    Q_UNUSED(projectId);
    Q_UNUSED(fromThreadId);
}

void ChatViewModel::confirmProjectSuggestion()
{
}

void ChatViewModel::dismissProjectSuggestion()
{
}

void ChatViewModel::maybeClassifyForProjectRouting(const QString &text, const QString &threadId,
                                                   const QString &messageId)
{
    Q_UNUSED(text);
    Q_UNUSED(threadId);
    Q_UNUSED(messageId);
}

void ChatViewModel::takeMessageOutOfThread(const QString &messageId, const QString &threadId)
{
    Q_UNUSED(messageId);
    Q_UNUSED(threadId);
}

} // namespace quillstead
