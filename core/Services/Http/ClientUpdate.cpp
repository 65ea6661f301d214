#include "core/Services/Http/ClientUpdate.h"

#include "core/Services/Config/SharedInstance.h"

namespace quillstead {

std::optional<QString> ClientVersionHeader::value(const QString &platform, const std::optional<QString> &build)
{
    if (!build)
        return std::nullopt;
    const QString trimmed = build->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    for (const QChar ch : trimmed) {
        if (!ch.isNumber() && ch != u'.')
            return std::nullopt;
    }
    return platform + u'/' + trimmed;
}

bool ClientUpdateRequired::isUpdateRequired(int status)
{
    return status == statusCode;
}

bool AutoUpdatePolicy::canInstallNow(const AutoUpdateActivity &activity, bool updateRequired)
{
    if (activity.voiceOrApprovalBusy)
        return false;
    if (updateRequired)
        return true;
    if (activity.agentTurnsInFlight > 0 || activity.operationsInFlight > 0)
        return false;
    if (activity.appIsFrontmost && activity.secondsSinceUserInput < frontmostIdleSeconds)
        return false;
    return true;
}

} // namespace quillstead
