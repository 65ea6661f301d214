#pragma once

// A Messages sender that records each send and answers with a scripted failure or success,
// installed as the platform's sender for its scope. Header-only: the support library does not link
// the platform library.

#include "core/Services/Config/SharedInstance.h"
#include "platform/Messages/MessagesSender.h"

#include <QList>

#include <optional>

namespace quillstead::test {

class RecordingMessagesSender final : public MessagesSender
{
public:
    QList<OutgoingMessage> sent;
    // Thrown by every send while set; the send is recorded all the same.
    std::optional<MessagesSendError> failure;

    QCoro::Task<void> send(OutgoingMessage message) override
    {
        sent.append(std::move(message));
        if (failure)
            throw *failure;
        co_return;
    }

private:
    SharedInstance<MessagesSender>::ScopedOverride m_installed{this};
};

} // namespace quillstead::test
