/*
 * Gives a channel its display name through a switch without a default, so a compiler that checks
 * enum switches can point out a channel added without a name.
 */
#include "ui/ChannelColor.h"

namespace quillstead::ChannelColor {

QString name(ThreadChannel channel)
{
    switch (channel) {
    case ThreadChannel::assistant:
        return QStringLiteral("Ondi");
    case ThreadChannel::slack:
        return QStringLiteral("Slack");
    case ThreadChannel::imessage:
        return QStringLiteral("iMessage");
    case ThreadChannel::email:
        return QStringLiteral("Email");
    case ThreadChannel::sms:
        return QStringLiteral("SMS");
    case ThreadChannel::outlook:
        return QStringLiteral("Outlook");
    case ThreadChannel::teams:
        return QStringLiteral("Teams");
    case ThreadChannel::linear:
        return QStringLiteral("Linear");
    case ThreadChannel::notion:
        return QStringLiteral("Notion");
    case ThreadChannel::project:
        return QStringLiteral("Project");
    }
    // Reached only by a value outside the cases above, which gets a null string.
    return {};
}

} // namespace quillstead::ChannelColor
