#pragma once

#include "core/Chat/Model/ChatModels.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

namespace quillstead {

class ChatSyncService;

// Uploads of one message id one at a time, so the server ends with the newest copy whatever order it
// would apply overlapping requests in. A copy handed in while an upload of its id runs waits for that
// upload to end (answered, failed or cancelled alike); a newer copy replaces one still waiting, which
// is never sent. A failure is logged and not retried (a later change of the message uploads it
// again); it never lets a waiting copy go. Ids do not wait for each other.
//
// Copies share the queue's state with the uploads under way, which outlive the queue: what was
// handed in still goes out after its owner has gone. Main thread only.
class MessageUploadQueue
{
public:
    using Upload = std::function<QCoro::Task<void>(ChatMessage)>;

    explicit MessageUploadQueue(Upload upload);
    // Through the chat sync API.
    static MessageUploadQueue through(std::shared_ptr<ChatSyncService> sync);

    void enqueue(ChatMessage message);

private:
    struct State
    {
        Upload upload;
        QHash<QString, ChatMessage> waiting; // the newest copy not yet sent, by id
        QSet<QString> uploading;             // ids with an upload under way
    };
    static QCoro::Task<void> drain(std::shared_ptr<State> state, QString id);

    std::shared_ptr<State> m_state;
};

} // namespace quillstead
