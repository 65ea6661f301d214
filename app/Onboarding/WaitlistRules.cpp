#include "app/Onboarding/WaitlistRules.h"

namespace quillstead {

QString WaitlistCopy::waitingParagraph(const std::optional<QString> &email)
{
    return QStringLiteral("Every Ondi runs on its own private computer, and we're out of them for the moment. New ones "
                          "come online all week. We'll email ")
        + email.value_or(QStringLiteral("you"))
        + QStringLiteral(" the moment yours is ready, and you'll have 72 hours to claim it.");
}

namespace WaitlistRules {

bool isAdmitted(const std::optional<CapacitySnapshot> &capacity)
{
    return capacity && capacity->standing == CapacitySnapshot::Standing::admitted;
}

Headline headline(const std::optional<CapacitySnapshot> &capacity)
{
    if (capacity && capacity->position)
        return {WaitlistCopy::onTheHead, WaitlistCopy::onTheItalic};
    return {WaitlistCopy::inLineHead, WaitlistCopy::inLineItalic};
}

std::optional<qint64> cardPosition(const std::optional<CapacitySnapshot> &capacity)
{
    if (capacity && capacity->position && *capacity->position > 0)
        return capacity->position;
    return std::nullopt;
}

QString updatedLabel(const std::optional<QDateTime> &lastChecked, bool checking, const QDateTime &now)
{
    if (!lastChecked)
        return checking ? WaitlistCopy::checkingNow : WaitlistCopy::waitingForFirstCheck;
    const qint64 seconds = std::max<qint64>(0, lastChecked->msecsTo(now) / 1000);
    return QStringLiteral("updated %1s ago").arg(seconds);
}

} // namespace WaitlistRules

} // namespace quillstead
