/*
 * Looks up the current thread and switches between threads, falling back to the assistant thread,
 * which is created when absent.
 */
#include "app/Chat/ChatViewModel.h"

namespace quillstead {

ChatSession ChatViewModel::assistantThread()
{
    if (const qsizetype i = threadIndex(ChatSession::assistantId); i >= 0)
        return m_threads[i];
    const ChatSession assistant = ChatSession::assistant();
    prependThread(assistant);
    return assistant;
}

ChatSession ChatViewModel::currentThread()
{
    if (const qsizetype i = threadIndex(m_currentThreadId); i >= 0)
        return m_threads[i];
    return assistantThread();
}

void ChatViewModel::selectThread(const QString &threadId)
{
    if (threadIndex(threadId) < 0)
        return;
    // A suggestion refers to a message in its own thread, so opening a different thread withdraws
    // it.
    if (m_projectSuggestion && m_projectSuggestion->fromThreadId != threadId)
        setProjectSuggestion(std::nullopt);
    setCurrentThreadId(threadId);
    setActiveView(AppView::thread);
}

} // namespace quillstead
