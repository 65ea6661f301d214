/*
 * Turns the payloads of chat cards into what the voice side needs: a hold-to-approve card for the
 * HUD, and a short label to file the turn under. Each approval copies the message id along with
 * the display fields, with labels worked out at that moment, so the HUD card does not refer back
 * to the payload. VoiceApprovalRules later builds the routed card from these same fields, so a
 * change here also alters what is shown after approval. Kinds that wait in the chat have a label
 * only.
 */
#include "app/Coordinator/VoiceCardKinds.h"

#include "app/Coordinator/AppCoordinator.h"
#include "core/Actions/Plugins/BrowserHandoffPlan.h"
#include "core/Actions/Plugins/LinearIssuePlan.h"
#include "core/Actions/Plugins/PurchasePlan.h"
#include "core/Actions/Plugins/ScheduleCardRules.h"
#include "core/Actions/Plugins/VaultRequestPlan.h"
#include "core/Chat/Presentation/MailCardRules.h"
#include "ui/DesignTokens.h"

#include <QStringList>

namespace quillstead {

namespace {

// Blank text becomes none: "  " gives nullopt and " hi " gives "hi". A reader of the card can then
// test for presence alone.
std::optional<QString> trimmedOrNone(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// Only a truly empty text is replaced; one made of spaces is kept.
QString orFallback(const QString &text, const QString &fallback)
{
    return text.isEmpty() ? fallback : text;
}

// With a threadId, the recipient "Sales" and two copies this gives "Reply to Sales (+2 cc)". The
// number counts the cc list only, not the main recipient.
QString emailRecipientLabel(const EmailProposalPayload &payload)
{
    QString label = (payload.threadId ? QStringLiteral("Reply to ") : QStringLiteral("To ")) + payload.to.displayName;
    if (!payload.cc.isEmpty())
        label += QStringLiteral(" (+") + QString::number(payload.cc.size()) + QStringLiteral(" cc)");
    return label;
}

} // namespace

// The braces fill the card by position, here and in the approvals below. Swapping two fields of
// the same type in a Hud struct would still compile and show the wrong text, so change both sides
// together.
HudDelegationApproval VoiceCardKind<DraftPayload>::approval(const InsertedDraft &d)
{
    return {d.messageId, d.payload.recipient, d.payload.channel, d.payload.body};
}

QString VoiceCardKind<DraftPayload>::routeLabel(const DraftPayload &draft)
{
    return draft.recipient + QStringLiteral(" · ") + ChannelColor::name(draft.channel);
}

// An event without attendees gets none rather than an empty string, and a blank description is
// dropped the same way. Start and end are already turned into one display label here.
HudCalendarApproval VoiceCardKind<CalendarProposalPayload>::approval(const InsertedCard<CalendarProposalPayload> &c)
{
    QStringList names;
    for (const auto &attendee : c.payload.attendees)
        names << attendee.displayName;
    return {c.messageId,
            c.payload.title,
            AppCoordinator::timeRangeLabel(c.payload.startIso, c.payload.endIso),
            names.isEmpty() ? std::nullopt : std::optional<QString>(names.join(QStringLiteral(", "))),
            trimmedOrNone(c.payload.description),
            c.payload.fromAccount};
}

QString VoiceCardKind<CalendarProposalPayload>::routeLabel(const CalendarProposalPayload &event)
{
    return orFallback(event.title, QStringLiteral("Calendar"));
}

HudCronApproval VoiceCardKind<CronProposalPayload>::approval(const InsertedCard<CronProposalPayload> &c)
{
    return {c.messageId, c.payload.name, CronCardRules::scheduleLabel(c.payload), trimmedOrNone(c.payload.prompt)};
}

// A job without a name is filed under a general label, so the log entry is not blank.
QString VoiceCardKind<CronProposalPayload>::routeLabel(const CronProposalPayload &cron)
{
    return orFallback(cron.name, QStringLiteral("Running for you"));
}

HudReminderApproval VoiceCardKind<ReminderProposalPayload>::approval(const InsertedCard<ReminderProposalPayload> &c)
{
    return {c.messageId, c.payload.message, AppCoordinator::dateLabel(c.payload.whenIso), c.payload.channel};
}

// The payload is not used: all reminders share one label.
QString VoiceCardKind<ReminderProposalPayload>::routeLabel(const ReminderProposalPayload &)
{
    return QStringLiteral("Reminders");
}

// Mail signatures arrive as HTML and are shown as plain text. Markup that holds no words strips
// down to blank text, which trimmedOrNone then turns into none, so no empty signature block is
// shown. The reply flag uses the same threadId test as the recipient label, which keeps the two in
// step.
HudEmailApproval VoiceCardKind<EmailProposalPayload>::approval(const InsertedCard<EmailProposalPayload> &c)
{
    std::optional<QString> signature;
    if (c.payload.signatureHtml && !c.payload.signatureHtml->isEmpty())
        signature = trimmedOrNone(MailCardRules::stripHtmlToPlainText(*c.payload.signatureHtml));
    return {c.messageId,    emailRecipientLabel(c.payload), c.payload.subject,
            c.payload.body, c.payload.threadId.has_value(), c.payload.bookingToken,
            signature,      c.payload.fromAccountEmail};
}

// Uses the main recipient alone; replies and copies are not told apart in this label.
QString VoiceCardKind<EmailProposalPayload>::routeLabel(const EmailProposalPayload &email)
{
    return email.to.displayName + QStringLiteral(" · Email");
}

// With a threadId the count is left out, because the change then covers a thread and not a list of
// messages. With three message ids and no threadId it is 3; an empty list gives 0, which is still
// a count.
HudGmailModifyApproval VoiceCardKind<GmailModifyProposalPayload>::approval(
    const InsertedCard<GmailModifyProposalPayload> &c)
{
    return {c.messageId, label(c.payload.action), c.payload.summary,
            c.payload.threadId ? std::nullopt : std::optional<int>(int(c.payload.messageIds.size()))};
}

QString VoiceCardKind<GmailModifyProposalPayload>::routeLabel(const GmailModifyProposalPayload &change)
{
    return orFallback(change.summary, QStringLiteral("Gmail"));
}

HudLinearIssueApproval VoiceCardKind<LinearIssueProposalPayload>::approval(
    const InsertedCard<LinearIssueProposalPayload> &c)
{
    return {c.messageId, c.payload.title, LinearIssuePlan::scopeLabel(c.payload), trimmedOrNone(c.payload.description),
            c.payload.account};
}

// Not done with orFallback, because the suffix belongs only after a real title: an empty one gives
// "Linear", not " · Linear".
QString VoiceCardKind<LinearIssueProposalPayload>::routeLabel(const LinearIssueProposalPayload &issue)
{
    return issue.title.isEmpty() ? QStringLiteral("Linear") : issue.title + QStringLiteral(" · Linear");
}

// Alone among these cards it also carries the thread id, beside the message id.
HudBrowserHandoffApproval VoiceCardKind<BrowserHandoffProposalPayload>::approval(
    const InsertedCard<BrowserHandoffProposalPayload> &c)
{
    return {c.messageId, c.threadId, c.payload.site, c.payload.reason};
}

QString VoiceCardKind<BrowserHandoffProposalPayload>::routeLabel(const BrowserHandoffProposalPayload &handoff)
{
    return BrowserHandoffPlan::headline(handoff.site);
}

HudBrowserApprovalApproval VoiceCardKind<BrowserApprovalProposalPayload>::approval(
    const InsertedCard<BrowserApprovalProposalPayload> &c)
{
    return {c.messageId, c.payload.site, c.payload.label, c.payload.total};
}

QString VoiceCardKind<BrowserApprovalProposalPayload>::routeLabel(const BrowserApprovalProposalPayload &purchase)
{
    return PurchasePlan::headline(purchase.site, purchase.total);
}

// There is no approval to go with this label: the kind's Approval is void, so it adds no card to
// the held ones.
QString VoiceCardKind<VaultRequestProposalPayload>::routeLabel(const VaultRequestProposalPayload &request)
{
    return VaultRequestPlan::headline(request.site);
}

// A threadTs marks the message as a reply, which routedCard later words as "Slack reply". The last
// field is left unset here.
HudSlackApproval VoiceCardKind<SlackProposalPayload>::approval(const InsertedCard<SlackProposalPayload> &c)
{
    return {c.messageId, c.payload.displayName, c.payload.body, c.payload.threadTs.has_value(), std::nullopt};
}

QString VoiceCardKind<SlackProposalPayload>::routeLabel(const SlackProposalPayload &message)
{
    return message.displayName + QStringLiteral(" · Slack");
}

// The flag after the detail is true for a delete alone; every other action gives false.
HudDriveApproval VoiceCardKind<DriveProposalPayload>::approval(const InsertedCard<DriveProposalPayload> &c)
{
    return {c.messageId,
            c.payload.action,
            c.payload.filename,
            AppCoordinator::driveApprovalDetail(c.payload),
            c.payload.action == DriveProposalPayload::Action::delete_,
            c.payload.fromAccount};
}

QString VoiceCardKind<DriveProposalPayload>::routeLabel(const DriveProposalPayload &change)
{
    return orFallback(change.filename, QStringLiteral("Drive"));
}

QString VoiceCardKind<ConnectIntegrationPayload>::routeLabel(const ConnectIntegrationPayload &connect)
{
    return QStringLiteral("Connect ") + connect.name;
}

// The connection's name is preferred and its raw identifier stands in. routeLabel uses the same
// rule, so the card and the log name the same thing.
HudIntegrationWriteApproval VoiceCardKind<IntegrationWritePayload>::approval(
    const InsertedCard<IntegrationWritePayload> &c)
{
    return {c.messageId, c.payload.connectionName.value_or(c.payload.connection), c.payload.method, c.payload.summary};
}

QString VoiceCardKind<IntegrationWritePayload>::routeLabel(const IntegrationWritePayload &write)
{
    return write.connectionName.value_or(write.connection);
}

// The emptiness test must come before first(), which needs at least one element. The item count
// goes along so that routedCard can word one item and several differently.
HudApprovalRequestApproval VoiceCardKind<ApprovalRequestPayload>::approval(
    const InsertedCard<ApprovalRequestPayload> &c)
{
    return {c.messageId, c.payload.title, c.payload.resolvedActionLabel(), int(c.payload.items.size()),
            c.payload.items.isEmpty() ? std::nullopt : std::optional<QString>(c.payload.items.first().title)};
}

// A single titled item is named itself; two items, or one without a title, fall back to the
// request's title. The size is tested first, which makes first() valid.
QString VoiceCardKind<ApprovalRequestPayload>::routeLabel(const ApprovalRequestPayload &request)
{
    if (request.items.size() == 1 && !request.items.first().title.isEmpty())
        return request.items.first().title;
    return request.title;
}

QString VoiceCardKind<ReplyTargetPickerPayload>::routeLabel(const ReplyTargetPickerPayload &)
{
    return QStringLiteral("Reply");
}

} // namespace quillstead
