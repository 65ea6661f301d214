#pragma once

// Connects a thread pane to the chat view model: every published property the pane shows flows in,
// every intent the pane emits becomes one view-model operation.

#include "app/Main/Thread/MessageRow.h"

#include <QObject>
#include <QPointer>

namespace quillstead {

class ChatViewModel;
class ThreadPane;

class ThreadPaneBinder : public QObject
{
    Q_OBJECT
public:
    // Lives as long as the pane (its parent).
    ThreadPaneBinder(ChatViewModel &vm, ThreadPane &pane);

    // Attachment files through the view model's attachment service.
    static MessageRowServices servicesFor(ChatViewModel &vm);
    // The pane bound to the view model, parented to `parent`.
    static ThreadPane *createPane(ChatViewModel &vm, QWidget *parent);

private:
    void pushThread();
    void pushMessages();
    void pushQueue();

    QPointer<ChatViewModel> m_vm;
    ThreadPane &m_pane;
};

} // namespace quillstead
