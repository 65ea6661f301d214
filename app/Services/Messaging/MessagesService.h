#pragma once

// The one way the application sends an iMessage or a text: it trims and checks the handle and the
// body, writes the send script and hands both to the platform's Messages sender. No contact look-up
// and no state; callers show a failure's description. Main thread.

#include "platform/Messages/MessagesSender.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace quillstead {

class Defaults;

class MessagesService
{
public:
    // The platform's sender (SharedInstance<MessagesSender>) and the shared defaults.
    MessagesService();
    MessagesService(MessagesSender &sender, Defaults &defaults);

    // Trims both; an empty handle throws invalidRecipient, else an empty body invalidBody, and
    // nothing runs. Otherwise throws what the sender throws.
    QCoro::Task<void> send(QString handle, QString body);
    // To the handle stored as the reminder self recipient (trimmed); none or blank throws
    // invalidRecipient without addressing the sender.
    QCoro::Task<void> sendToSelf(QString body);
    // The sender's reason why no send can succeed here; nothing when one may.
    std::optional<MessagesSendError> unavailability() const { return m_sender.unavailability(); }

    // The text as a script string literal: backslashes doubled first, then each double quote
    // escaped, then double quotes around it.
    static QString quoted(const QString &text);
    // The send script of an already trimmed handle and body: the iMessage service where there is
    // one, else the first service of any kind.
    static QString script(const QString &handle, const QString &body);

private:
    MessagesSender &m_sender;
    Defaults &m_defaults;
};

} // namespace quillstead
