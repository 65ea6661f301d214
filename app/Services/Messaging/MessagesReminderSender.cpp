#include "app/Services/Messaging/MessagesReminderSender.h"

namespace quillstead {

std::optional<QString> MessagesReminderSender::unavailableReason() const
{
    if (const std::optional<MessagesSendError> refusal = m_messages.unavailability())
        return refusal->description();
    return std::nullopt;
}

QCoro::Task<void> MessagesReminderSender::sendToSelf(QString body)
{
    return m_messages.sendToSelf(std::move(body));
}

} // namespace quillstead
