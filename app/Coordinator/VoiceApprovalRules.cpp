/*
 * Decides what the HUD shows after a held approval has run. The outcome is either the request
 * kind's failure text or a routed card built from the request's own fields, never both. Both the
 * text and the card are chosen by visiting the request variant, so the kind of approval alone
 * steers the path. A browser hand-off has no card, so its success gives an empty outcome.
 */
#include "app/Coordinator/VoiceApprovalRules.h"

#include "core/Actions/Plugins/GmailModifyPlan.h"
#include "core/Actions/Plugins/IntegrationCardTexts.h"
#include "core/Chat/Payloads/CardKinds.h"
#include "core/Services/Coding/Overloaded.h"
#include "ui/DesignTokens.h"

namespace quillstead::VoiceApprovalRules {

namespace {

// The kind's "… — open the chat to retry"; none for a kind whose approval cannot fail on the spot.
// Every kind with a hold-to-approve card states which (CardKind<P>::voiceFailure).
std::optional<QString> failureText(const HudApprovalRequest &request)
{
    // Each approval type names its payload through a nested Kind, which leads to that payload's
    // CardKind. A new alternative without either one fails to compile here.
    return std::visit(
        [](const auto &r) -> std::optional<QString> {
            return CardKind<typename std::decay_t<decltype(r)>::Kind>::voiceFailure();
        },
        request);
}

} // namespace

QString routedChannelLabel(ThreadChannel channel)
{
    return channel == ThreadChannel::sms ? QStringLiteral("iMessage") : ChannelColor::name(channel);
}

std::optional<HudRoutedResult> routedCard(const HudApprovalRequest &request)
{
    using Result = std::optional<HudRoutedResult>;
    // There is no catch-all branch, so a new approval kind must be given its card here. Every
    // lambda spells out its return type because std::visit needs one common type, and the
    // hand-off's nullopt would otherwise have a type of its own.
    return std::visit(
        Overloaded{
            [](const HudDelegationApproval &r) -> Result {
                return HudRoutedResult{r.recipient, routedChannelLabel(r.channel), r.body};
            },
            [](const HudCalendarApproval &r) -> Result {
                return HudRoutedResult{r.title, QStringLiteral("Calendar"), r.timeLabel};
            },
            [](const HudCronApproval &r) -> Result {
                return HudRoutedResult{r.name, QStringLiteral("Scheduled"), r.scheduleLabel};
            },
            [](const HudReminderApproval &r) -> Result {
                return HudRoutedResult{r.message, QStringLiteral("Reminder · ") + r.channel, r.whenLabel};
            },
            [](const HudEmailApproval &r) -> Result {
                return HudRoutedResult{r.recipientLabel,
                                       r.isReply ? QStringLiteral("Email reply") : QStringLiteral("Email"), r.subject};
            },
            [](const HudSlackApproval &r) -> Result {
                return HudRoutedResult{r.target, r.isReply ? QStringLiteral("Slack reply") : QStringLiteral("Slack"),
                                       r.body};
            },
            [](const HudDriveApproval &r) -> Result {
                return HudRoutedResult{
                    r.filename, QStringLiteral("Drive · ") + CardKind<DriveProposalPayload>::vocabulary(r.action).label,
                    r.detail.value_or(QString())};
            },
            [](const HudGmailModifyApproval &r) -> Result {
                // A missing count stands for a whole thread, as VoiceCardKind leaves it out when
                // the payload has a threadId: that calls scopeLabel(0, true), while three separate
                // messages call scopeLabel(3, false).
                return HudRoutedResult{r.detail, QStringLiteral("Gmail · ") + r.actionLabel,
                                       GmailModifyPlan::scopeLabel(r.count.value_or(0), !r.count)};
            },
            [](const HudLinearIssueApproval &r) -> Result {
                return HudRoutedResult{r.title, QStringLiteral("Linear · New issue"), r.scopeLabel};
            },
            [](const HudIntegrationWriteApproval &r) -> Result {
                return HudRoutedResult{
                    r.integrationName,
                    QStringLiteral("Integration · ") + IntegrationWriteCardRules::actionLabel(r.method), r.summary};
            },
            [](const HudApprovalRequestApproval &r) -> Result {
                // One item reads "Approved", three read "Approved · 3 items"; zero also takes the
                // counted form.
                const QString channel = r.itemCount == 1
                    ? QStringLiteral("Approved")
                    : QStringLiteral("Approved · ") + QString::number(r.itemCount) + QStringLiteral(" items");
                // Without a first item the request's title stands in, and then appears in both the
                // first and the last field.
                return HudRoutedResult{r.firstItemTitle.value_or(r.title), channel, r.title};
            },
            // The hand-off opens the live view in the main window instead.
            [](const HudBrowserHandoffApproval &) -> Result { return std::nullopt; },
            [](const HudBrowserApprovalApproval &r) -> Result {
                // A total of "12 EUR" at "shop" reads "12 EUR on shop"; without a total the site
                // stands alone.
                return HudRoutedResult{r.total ? *r.total + QStringLiteral(" on ") + r.site : r.site,
                                       QStringLiteral("Purchase approved"), r.label};
            },
        },
        request);
}

// The two fields of the result are never both set, so a caller can test either one first.
VoiceApprovalOutcome outcome(const HudApprovalRequest &request, bool success)
{
    std::optional<QString> failure = failureText(request);
    // A kind without a failure text shows its routed card even when success is false, since it
    // counts as unable to fail on the spot. Giving such a kind a voiceFailure text is enough to
    // make its failures show as errors.
    if (success || !failure)
        return {routedCard(request), std::nullopt};
    return {std::nullopt, std::move(failure)};
}

} // namespace quillstead::VoiceApprovalRules
