#pragma once

#include "app/Services/Messaging/MessagesService.h"
#include "core/Actions/Appliers/ReminderMessageSender.h"

namespace quillstead {

// iMessage reminders go out through the Messages service: to the stored self recipient, refused up
// front with the sender's own text where this computer cannot send at all.
class MessagesReminderSender final : public ReminderMessageSender
{
public:
    MessagesReminderSender() = default;
    explicit MessagesReminderSender(MessagesService messages)
        : m_messages(std::move(messages))
    {
    }

    std::optional<QString> unavailableReason() const override;
    QCoro::Task<void> sendToSelf(QString body) override;

private:
    MessagesService m_messages;
};

} // namespace quillstead
