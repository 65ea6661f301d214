#include "app/Chat/MessageUploadQueue.h"

#include "app/Chat/ChatSyncService.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Diagnostics/Logger.h"

namespace quillstead {

MessageUploadQueue::MessageUploadQueue(Upload upload)
    : m_state(std::make_shared<State>())
{
    m_state->upload = std::move(upload);
}

MessageUploadQueue MessageUploadQueue::through(std::shared_ptr<ChatSyncService> sync)
{
    return MessageUploadQueue(
        [sync = std::move(sync)](ChatMessage message) { return sync->uploadMessage(std::move(message)); });
}

void MessageUploadQueue::enqueue(ChatMessage message)
{
    const QString id = message.id;
    m_state->waiting.insert(id, std::move(message));
    if (m_state->uploading.contains(id))
        return; // the upload under way takes the newest copy when it ends
    m_state->uploading.insert(id);
    detach(drain(m_state, id), "MessageUploadQueue.drain");
}

QCoro::Task<void> MessageUploadQueue::drain(std::shared_ptr<State> state, QString id)
{
    for (auto next = state->waiting.find(id); next != state->waiting.end(); next = state->waiting.find(id)) {
        ChatMessage copy = std::move(*next);
        state->waiting.erase(next);
        try {
            co_await state->upload(std::move(copy));
        } catch (const std::exception &error) {
            qCDebug(Log::chatSync, "upload of a message failed: %s", error.what());
        } catch (...) {
            qCDebug(Log::chatSync, "upload of a message failed");
        }
    }
    state->uploading.remove(id);
}

} // namespace quillstead
