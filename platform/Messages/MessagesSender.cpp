/*
 * Turns send failures into errors with ready-made text and supplies the sender used where no
 * Messages application exists. The error's text is composed once, at construction, so the
 * accessors and what() only hand out stored data. The default sender's unavailability() is the
 * single source of its refusal, and send() throws that same error.
 */
#include "platform/Messages/MessagesSender.h"

namespace quillstead {

namespace {

QString describe(MessagesSendError::Kind kind, const QString &detail)
{
    switch (kind) {
    case MessagesSendError::Kind::scriptError:
        return QStringLiteral("Messages script error: ") + detail;
    case MessagesSendError::Kind::messagesAppNotAvailable:
        return QStringLiteral("Messages isn't available on this computer.");
    case MessagesSendError::Kind::permissionDenied:
        return QStringLiteral("Ondi needs permission to control Messages. Open System Settings \u2192 Privacy & "
                              "Security \u2192 Automation.");
    case MessagesSendError::Kind::invalidRecipient:
        return QStringLiteral("Recipient must be a phone number or email.");
    case MessagesSendError::Kind::invalidBody:
        return QStringLiteral("Message body is empty.");
    }
    return {};
}

} // namespace

// Initialised in declaration order: the description reads m_detail after the move into it, and
// m_what keeps the UTF-8 bytes that what() points at alive as long as the error.
MessagesSendError::MessagesSendError(Kind kind, QString detail)
    : m_kind(kind)
    , m_detail(std::move(detail))
    , m_description(describe(kind, m_detail))
    , m_what(m_description.toUtf8())
{
}

MessagesSendError MessagesSendError::fromScriptFailure(std::optional<int> number, std::optional<QString> message)
{
    // The refusal of an Apple event the user never allowed.
    constexpr int eventNotPermitted = -1743;
    const int code = number.value_or(0);
    if (code == eventNotPermitted)
        return MessagesSendError(Kind::permissionDenied);
    // For example, number -50 without a message gives the detail "[-50] unknown".
    return MessagesSendError(Kind::scriptError,
                             u'[' + QString::number(code) + QStringLiteral("] ")
                                 + message.value_or(QStringLiteral("unknown")));
}

MessagesSender *MessagesSender::makeDefault()
{
    return new UnavailableMessagesSender;
}

QCoro::Task<void> UnavailableMessagesSender::send(OutgoingMessage)
{
    // The co_return below is never reached, but it makes this a coroutine, so the error surfaces
    // when the caller awaits the task.
    throw *unavailability();
    co_return;
}

std::optional<MessagesSendError> UnavailableMessagesSender::unavailability() const
{
    return MessagesSendError(MessagesSendError::Kind::messagesAppNotAvailable);
}

} // namespace quillstead
