#pragma once

#include "app/Main/Thread/MessageCard.h"
#include "core/Chat/Model/ChatMessage.h"

#include <QWidget>

namespace quillstead {

// The outcome of a task: a "Result" eyebrow and the result's title and subtitle (the message's body
// when the payload is unreadable). Read-only; nothing of the output itself reaches the client.
class TaskResultCard : public MessageCard
{
    Q_OBJECT
public:
    explicit TaskResultCard(const ChatMessage &message, QWidget *parent = nullptr);
    void setMessage(const ChatMessage &message, const ChatSession &thread) override;

private:
    void fill(const ChatMessage &message);
    QWidget *m_line = nullptr;
};

} // namespace quillstead
