/*
 * Keeps one process-wide prompt text behind a mutex, so a reader on another thread gets a whole
 * copy, old or new.
 */
#include "core/Chat/Transport/ChatSystemPrompts.h"

#include <mutex>

namespace quillstead {

namespace {
std::mutex g_promptLock;
QString g_actionTagPrompt;
} // namespace

QString ChatSystemPrompts::actionTagPrompt()
{
    std::lock_guard lock(g_promptLock);
    return g_actionTagPrompt;
}

void ChatSystemPrompts::setActionTagPrompt(const QString &prompt)
{
    std::lock_guard lock(g_promptLock);
    g_actionTagPrompt = prompt;
}

} // namespace quillstead
