#pragma once

// How an iMessage reminder reaches the user's own address when it fires. The messaging side (the
// Messages service over its platform sender) implements it and registers the one in force; the
// reminder applier asks it before scheduling, the notification service sends through it at fire time.

#include "core/Services/Config/SharedInstance.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace quillstead {

class ReminderMessageSender
{
public:
    virtual ~ReminderMessageSender() = default;

    // The sender's own text for why nothing can be sent from this computer; nothing when it can.
    virtual std::optional<QString> unavailableReason() const = 0;
    // Sends `body` to the user's own address. Throws an exception whose what() is the user's text.
    virtual QCoro::Task<void> sendToSelf(QString body) = 0;

    static ReminderMessageSender *registered() { return SharedInstance<ReminderMessageSender>::find(); }

    // The text when no sender is registered at all.
    static inline const QString noSender = QStringLiteral("Messages isn't available on this computer.");
};

} // namespace quillstead
