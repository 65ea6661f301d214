#pragma once

#include "app/Chat/ChatViewModel.h"
#include "app/Coordinator/CoordinatorServices.h"

#include <functional>

namespace quillstead {

// The Messages scan of the coordinator's chat: its 900 s schedule starts when a signed-in session
// is routed. The chat is looked up at that moment (the coordinator makes a new one per account).
class ChatCatchupService final : public CatchupService
{
public:
    // Set once the coordinator exists; none: nothing starts.
    std::function<ChatViewModel *()> chat;

    void startSchedule() override
    {
        if (ChatViewModel *current = chat ? chat() : nullptr)
            current->startIMessageCatchupSchedule();
    }
};

} // namespace quillstead
