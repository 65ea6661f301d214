#include "app/Coordinator/VoiceApprovalRules.h"

#include "ui/DesignTokens.h"

namespace quillstead::VoiceApprovalRules {

namespace {

VoiceApprovalOutcome routedIf(bool success, HudRoutedResult routed, const char *failure)
{
    if (success)
        return {std::move(routed), std::nullopt};
    return {std::nullopt, QString::fromUtf8(failure)};
}

QString messageCountText(std::optional<int> count)
{
    if (!count)
        return QStringLiteral("Entire conversation");
    return QString::number(*count) + QStringLiteral(" message") + (*count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

QString routedChannelLabel(ThreadChannel channel)
{
    return channel == ThreadChannel::sms ? QStringLiteral("iMessage") : ChannelColor::name(channel);
}

VoiceApprovalOutcome outcome(const HudApprovalRequest &request, bool success)
{
    if (const auto *r = std::get_if<HudDelegationApproval>(&request))
        return routedIf(success, {r->recipient, routedChannelLabel(r->channel), r->body},
                        "Couldn't send — open the chat to retry");
    if (const auto *r = std::get_if<HudCalendarApproval>(&request))
        return routedIf(success, {r->title, QStringLiteral("Calendar"), r->timeLabel},
                        "Couldn't create event — open the chat to retry");
    if (const auto *r = std::get_if<HudCronApproval>(&request))
        return routedIf(success, {r->name, QStringLiteral("Scheduled"), r->scheduleLabel},
                        "Couldn't schedule — open the chat to retry");
    if (const auto *r = std::get_if<HudReminderApproval>(&request))
        return routedIf(success, {r->message, QStringLiteral("Reminder · ") + r->channel, r->whenLabel},
                        "Couldn't set reminder — open the chat to retry");
    if (const auto *r = std::get_if<HudEmailApproval>(&request))
        return routedIf(
            success,
            {r->recipientLabel, r->isReply ? QStringLiteral("Email reply") : QStringLiteral("Email"), r->subject},
            "Couldn't send email — open the chat to retry");
    if (const auto *r = std::get_if<HudSlackApproval>(&request))
        return routedIf(success,
                        {r->target, r->isReply ? QStringLiteral("Slack reply") : QStringLiteral("Slack"), r->body},
                        "Couldn't send Slack message — open the chat to retry");
    if (const auto *r = std::get_if<HudDriveApproval>(&request))
        return routedIf(success,
                        {r->filename, QStringLiteral("Drive · ") + r->actionLabel, r->detail.value_or(QString())},
                        "Drive operation failed — open the chat to retry");
    if (const auto *r = std::get_if<HudGmailModifyApproval>(&request))
        return routedIf(success, {r->detail, QStringLiteral("Gmail · ") + r->actionLabel, messageCountText(r->count)},
                        "Couldn't update Gmail — open the chat to retry");
    if (const auto *r = std::get_if<HudLinearIssueApproval>(&request))
        return routedIf(success, {r->title, QStringLiteral("Linear · New issue"), r->scopeLabel},
                        "Couldn't create the Linear issue — open the chat to retry");
    if (const auto *r = std::get_if<HudIntegrationWriteApproval>(&request))
        return routedIf(success, {r->integrationName, QStringLiteral("Integration · ") + r->method, r->summary},
                        "Integration write failed — open the chat to retry");
    if (const auto *r = std::get_if<HudBrowserApprovalApproval>(&request))
        return routedIf(success,
                        {r->total ? *r->total + QStringLiteral(" on ") + r->site : r->site,
                         QStringLiteral("Purchase approved"), r->label},
                        "Couldn't approve the purchase — open the chat to retry");
    if (const auto *r = std::get_if<HudApprovalRequestApproval>(&request)) {
        const QString channel = r->itemCount == 1
            ? QStringLiteral("Approved")
            : QStringLiteral("Approved · ") + QString::number(r->itemCount) + QStringLiteral(" items");
        return {HudRoutedResult{r->firstItemTitle.value_or(r->title), channel, r->title}, std::nullopt};
    }
    return {};
}

} // namespace quillstead::VoiceApprovalRules
