#include "app/Coordinator/VoiceApprovalRules.h"

#include "core/Chat/Payloads/CardKinds.h"
#include "core/Services/Coding/Overloaded.h"
#include "ui/DesignTokens.h"

namespace quillstead::VoiceApprovalRules {

namespace {

template <typename Payload>
VoiceApprovalOutcome routedIf(bool success, HudRoutedResult routed)
{
    if (success)
        return {std::move(routed), std::nullopt};
    return {std::nullopt, CardKind<Payload>::voiceFailure()};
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
    return std::visit(
        Overloaded{
            [&](const HudDelegationApproval &r) {
                return routedIf<DraftPayload>(success, {r.recipient, routedChannelLabel(r.channel), r.body});
            },
            [&](const HudCalendarApproval &r) {
                return routedIf<CalendarProposalPayload>(success, {r.title, QStringLiteral("Calendar"), r.timeLabel});
            },
            [&](const HudCronApproval &r) {
                return routedIf<CronProposalPayload>(success, {r.name, QStringLiteral("Scheduled"), r.scheduleLabel});
            },
            [&](const HudReminderApproval &r) {
                return routedIf<ReminderProposalPayload>(
                    success, {r.message, QStringLiteral("Reminder · ") + r.channel, r.whenLabel});
            },
            [&](const HudEmailApproval &r) {
                return routedIf<EmailProposalPayload>(
                    success,
                    {r.recipientLabel, r.isReply ? QStringLiteral("Email reply") : QStringLiteral("Email"), r.subject});
            },
            [&](const HudSlackApproval &r) {
                return routedIf<SlackProposalPayload>(
                    success, {r.target, r.isReply ? QStringLiteral("Slack reply") : QStringLiteral("Slack"), r.body});
            },
            [&](const HudDriveApproval &r) {
                return routedIf<DriveProposalPayload>(
                    success, {r.filename, QStringLiteral("Drive · ") + r.actionLabel, r.detail.value_or(QString())});
            },
            [&](const HudGmailModifyApproval &r) {
                return routedIf<GmailModifyProposalPayload>(
                    success, {r.detail, QStringLiteral("Gmail · ") + r.actionLabel, messageCountText(r.count)});
            },
            [&](const HudLinearIssueApproval &r) {
                return routedIf<LinearIssueProposalPayload>(
                    success, {r.title, QStringLiteral("Linear · New issue"), r.scopeLabel});
            },
            [&](const HudIntegrationWriteApproval &r) {
                return routedIf<IntegrationWritePayload>(
                    success, {r.integrationName, QStringLiteral("Integration · ") + r.method, r.summary});
            },
            [&](const HudBrowserApprovalApproval &r) {
                return routedIf<BrowserApprovalProposalPayload>(
                    success,
                    {r.total ? *r.total + QStringLiteral(" on ") + r.site : r.site, QStringLiteral("Purchase approved"),
                     r.label});
            },
            [&](const HudApprovalRequestApproval &r) {
                // Handing the decisions off cannot fail here: always the routed card.
                const QString channel = r.itemCount == 1
                    ? QStringLiteral("Approved")
                    : QStringLiteral("Approved · ") + QString::number(r.itemCount) + QStringLiteral(" items");
                return VoiceApprovalOutcome{HudRoutedResult{r.firstItemTitle.value_or(r.title), channel, r.title},
                                            std::nullopt};
            },
            // The hand-off opens the live view in the main window instead.
            [&](const HudBrowserHandoffApproval &) { return VoiceApprovalOutcome{}; },
        },
        request);
}

} // namespace quillstead::VoiceApprovalRules
