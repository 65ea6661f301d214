#pragma once

#include "core/Chat/Model/ChatMessage.h"

#include <QWidget>

namespace quillstead {

// The outcome of a task: a "Result" eyebrow, the output preview area and the result's title and
// subtitle (the message's body when the payload is unreadable). Read-only.
class TaskResultCard : public QWidget
{
    Q_OBJECT
public:
    explicit TaskResultCard(const ChatMessage &message, QWidget *parent = nullptr);
};

} // namespace quillstead
