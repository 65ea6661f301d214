#include "app/Services/Messaging/MessagesService.h"

#include "app/Services/Account/UserSettingsStore.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Config/SharedInstance.h"

#include <QStringList>

namespace quillstead {

MessagesService::MessagesService()
    : MessagesService(SharedInstance<MessagesSender>::get(), Defaults::shared())
{
}

MessagesService::MessagesService(MessagesSender &sender, Defaults &defaults)
    : m_sender(sender)
    , m_defaults(defaults)
{
}

QString MessagesService::quoted(const QString &text)
{
    // Backslashes first: the ones added before quotes must not be doubled again.
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    escaped.replace(u'"', QStringLiteral("\\\""));
    return u'"' + escaped + u'"';
}

QString MessagesService::script(const QString &handle, const QString &body)
{
    const QStringList lines = {
        QStringLiteral("tell application \"Messages\""),
        QStringLiteral("  try"),
        QStringLiteral("    set targetService to 1st service whose service type is iMessage"),
        QStringLiteral("  on error"),
        QStringLiteral("    set targetService to 1st service"),
        QStringLiteral("  end try"),
        QStringLiteral("  send ") + quoted(body) + QStringLiteral(" to participant ") + quoted(handle)
            + QStringLiteral(" of targetService"),
        QStringLiteral("end tell"),
    };
    return lines.join(u'\n');
}

QCoro::Task<void> MessagesService::send(QString handle, QString body)
{
    const QString to = handle.trimmed();
    const QString text = body.trimmed();
    if (to.isEmpty())
        throw MessagesSendError(MessagesSendError::Kind::invalidRecipient);
    if (text.isEmpty())
        throw MessagesSendError(MessagesSendError::Kind::invalidBody);
    OutgoingMessage message{to, text, script(to, text)};
    co_await m_sender.send(std::move(message));
}

QCoro::Task<void> MessagesService::sendToSelf(QString body)
{
    const QString self = m_defaults.string(UserSettingsKeys::reminderSelfRecipient).value_or(QString()).trimmed();
    if (self.isEmpty())
        throw MessagesSendError(MessagesSendError::Kind::invalidRecipient);
    co_await send(self, std::move(body));
}

} // namespace quillstead
