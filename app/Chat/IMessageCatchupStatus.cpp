#include "app/Chat/IMessageCatchupStatus.h"

namespace quillstead::IMessageCatchupStatusCopy {

std::optional<QString> headline(IMessageCatchupStatus status)
{
    switch (status) {
    case IMessageCatchupStatus::ran:
        return std::nullopt;
    case IMessageCatchupStatus::consentOff:
    case IMessageCatchupStatus::notConfigured:
    case IMessageCatchupStatus::noFullDiskAccess:
        return QStringLiteral("Texts aren't being scanned");
    case IMessageCatchupStatus::notConnected:
        return QStringLiteral("Include your texts in Catchup");
    case IMessageCatchupStatus::readFailed:
        return QStringLiteral("Couldn't read your Messages");
    case IMessageCatchupStatus::setupIncomplete:
        return QStringLiteral("Finish connecting iMessage");
    }
    return std::nullopt;
}

std::optional<QString> detail(IMessageCatchupStatus status)
{
    switch (status) {
    case IMessageCatchupStatus::ran:
        return std::nullopt;
    case IMessageCatchupStatus::consentOff:
        return QStringLiteral("Turn on incoming iMessages in Settings to include them in your Daily Catchup.");
    case IMessageCatchupStatus::notConnected:
        return QStringLiteral("iMessage isn't connected yet. Connect it and texts that need a reply show up here "
                              "alongside email and Slack.");
    case IMessageCatchupStatus::notConfigured:
        return QStringLiteral("This build isn't configured to reach Ondi. Email in Catchup still works.");
    case IMessageCatchupStatus::noFullDiskAccess:
        return QStringLiteral("Ondi can't open your copy of Messages any more, so new texts are left out.");
    case IMessageCatchupStatus::readFailed:
        return QStringLiteral(
            "Messages couldn't be read this time. Email in Catchup was unaffected — try again shortly.");
    case IMessageCatchupStatus::setupIncomplete:
        return QStringLiteral("Your texts are being scanned, but sending a reply isn't available on this computer.");
    }
    return std::nullopt;
}

QString caseName(IMessageCatchupStatus status)
{
    switch (status) {
    case IMessageCatchupStatus::ran:
        return QStringLiteral("ran");
    case IMessageCatchupStatus::consentOff:
        return QStringLiteral("consentOff");
    case IMessageCatchupStatus::notConnected:
        return QStringLiteral("notConnected");
    case IMessageCatchupStatus::notConfigured:
        return QStringLiteral("notConfigured");
    case IMessageCatchupStatus::noFullDiskAccess:
        return QStringLiteral("noFullDiskAccess");
    case IMessageCatchupStatus::readFailed:
        return QStringLiteral("readFailed");
    case IMessageCatchupStatus::setupIncomplete:
        return QStringLiteral("setupIncomplete");
    }
    return {};
}

} // namespace quillstead::IMessageCatchupStatusCopy
