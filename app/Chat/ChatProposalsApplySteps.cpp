// The apply steps of the kinds whose own plugin carries them out: calendar events, scheduled jobs,
// reminders, e-mails, Slack messages, Drive changes, Gmail changes and Linear issues; and the one
// door, apply, that picks a kind's arm.

#include "app/Chat/ChatProposals.h"

#include "app/Chat/ProposalNeighbours.h"
#include "core/Chat/Payloads/CardKinds.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/Logger.h"

namespace quillstead {

namespace {

const QString unverifiedRecipient
    = QStringLiteral("Recipient couldn't be verified \u2014 open the email card to check the address and confirm.");
const QString unfilledPlaceholder = QStringLiteral(
    "This email still has a placeholder like [link] \u2014 open the email card to edit it before sending.");
const QString noPlugin = QStringLiteral("This action isn't available on this computer yet.");

// One fresh plugin per apply, so nothing (a token cache) outlives the run.
template <typename P>
QCoro::Task<P> runPlugin(ActionPluginFactory::Make make, QString tag, P payload, PolicyContext context)
{
    // The coroutine frame owns the plugin, so it stays alive across the co_await below and is
    // destroyed when the run ends.
    const std::unique_ptr<ActionPlugin> plugin = make(tag);
    // One check covers both misses: dynamic_cast of a null pointer gives null, so a factory that
    // returns nothing and a plugin that cannot propose this payload type both end as a failed card
    // with the same text.
    auto *proposing = dynamic_cast<ProposalPlugin<P> *>(plugin.get());
    if (!proposing) {
        payload.status = ProposalStatus::failed;
        payload.errorMessage = noPlugin;
        co_return payload;
    }
    // The payload is passed without a move because it is still needed: it is what goes back when
    // the outcome carries no payload.
    const ProposalApplication outcome = co_await proposing->apply(payload, std::move(context));
    if (outcome.payload) {
        // An outcome holding a payload of another kind is ignored, and the card keeps the payload
        // it came with.
        if (const P *written = std::get_if<P>(&*outcome.payload))
            payload = *written;
    }
    // Status and error are set last, so the outcome's values win over whatever the written payload
    // carries. Applied clears the error, so a card that failed once and then succeeds does not
    // keep the old text.
    payload.status = outcome.status;
    payload.errorMessage = outcome.status == ProposalStatus::applied ? std::nullopt : outcome.error;
    co_return payload;
}

// Sits between applyProposal and the plugin step. A refusal is returned as an ordinary failed
// payload, so it is stored like any other failed outcome and the user can try again.
QCoro::Task<EmailProposalPayload> runEmail(ChatProposals::ProposalStep<EmailProposalPayload> send,
                                           bool overrideUnverified, EmailProposalPayload payload, PolicyContext context)
{
    // An unset flag counts as false, so only an explicit true blocks the send. With both flags
    // true the recipient text is shown, since the address is tested first.
    if (!overrideUnverified
        && (payload.recipientUnverified.value_or(false) || payload.placeholderUnfilled.value_or(false))) {
        payload.status = ProposalStatus::failed;
        payload.errorMessage = payload.recipientUnverified.value_or(false) ? unverifiedRecipient : unfilledPlaceholder;
        co_return payload;
    }
    co_return co_await send(std::move(payload), std::move(context));
}

// Gives the kinds without an apply a task to return. It touches no card: the stored status stays
// as it was, and only the caller sees failed.
QCoro::Task<ProposalStatus> nothingApplied()
{
    co_return ProposalStatus::failed;
}

QCoro::Task<void> refreshReminders()
{
    // The screen is looked up when the refresh starts, and its absence is normal: the reminder is
    // already applied by then.
    if (RemindersRefresh *reminders = SharedInstance<RemindersRefresh>::find())
        co_await reminders->refresh();
    else
        qCInfo(Log::app, "applyReminderProposal: no reminders screen to refresh");
}

} // namespace

template <typename P>
ChatProposals::ProposalStep<P> ChatProposals::pluginStep() const
{
    // Captures a copy of the factory, not this, so a step under way does not depend on the
    // ChatProposals object. The lambda is no coroutine itself: it hands everything by value to
    // runPlugin, whose frame then holds it.
    return [make = m_plugins](P payload, PolicyContext context) {
        return runPlugin<P>(make, CardKind<P>::tag(), std::move(payload), std::move(context));
    };
}

// The template body is visible only in this file, so a kind whose step is used from another source
// file needs an explicit instantiation here, or the link fails.
template ChatProposals::ProposalStep<EmailProposalPayload> ChatProposals::pluginStep<EmailProposalPayload>() const;
template ChatProposals::ProposalStep<SlackProposalPayload> ChatProposals::pluginStep<SlackProposalPayload>() const;

template <typename P>
QCoro::Task<ProposalStatus> ChatProposals::applyThroughPlugin(const QString &messageId, ProposalApproval approval)
{
    return applyProposal<P>(messageId, approval, decodeProposal<P>, pluginStep<P>());
}

QCoro::Task<ProposalStatus> ChatProposals::apply(const QString &messageId, ProposalApproval approval,
                                                 CardApplyInput input)
{
    // The pointer serves only to read the kind. The arms get the id and look the message up again,
    // because a sync may replace it while they wait.
    const ChatMessage *message = m_chat.findMessage(messageId);
    const std::optional<MessageKind> kind = message ? message->kind : std::nullopt;
    std::optional<Arm> arm;
    // The fold tries the kinds in order and stops at the first match. If the third kind matches,
    // two comparisons give false, the third starts its arm and yields true, and the rest are
    // skipped, so input is moved at most once. A missing message or kind matches none and leaves
    // arm empty.
    [&]<typename... P>(std::type_identity<std::variant<P...>>) {
        (void)((CardKind<P>::kind == kind
                && (arm.emplace(applyKind(std::type_identity<P>(), messageId, approval, std::move(input))), true))
               || ...);
    }(std::type_identity<CardKinds>());
    if (arm)
        return std::move(*arm);
    return nothingApplied();
}

ChatProposals::Arm ChatProposals::applyKind(std::type_identity<CalendarProposalPayload>, QString messageId,
                                            ProposalApproval approval, CardApplyInput)
{
    // Every try of one card carries its message id, which the provider's event id is made from.
    ProposalDecode<CalendarProposalPayload> decode = [messageId](const QByteArray &bytes) {
        std::optional<CalendarProposalPayload> payload = decodeProposal<CalendarProposalPayload>(bytes);
        // A key already in the payload is kept. Otherwise a card with id "m1" gets "m1" on the
        // first try and again on a retry after a failure.
        if (payload && !payload->eventKey)
            payload->eventKey = messageId;
        return payload;
    };
    return applyProposal<CalendarProposalPayload>(messageId, approval, std::move(decode),
                                                  pluginStep<CalendarProposalPayload>());
}

ChatProposals::Arm ChatProposals::applyKind(std::type_identity<CronProposalPayload>, QString messageId,
                                            ProposalApproval approval, CardApplyInput)
{
    // The input is unused here, as in the other plain plugin arms: the run sees only the stored
    // payload, so a user's edits must be written to the message before apply is called.
    return applyThroughPlugin<CronProposalPayload>(messageId, approval);
}

ChatProposals::Arm ChatProposals::applyKind(std::type_identity<ReminderProposalPayload>, QString messageId,
                                            ProposalApproval approval, CardApplyInput)
{
    return applyReminderThenRefresh(QPointer<ChatProposals>(this), messageId, approval);
}

QCoro::Task<ProposalStatus> ChatProposals::applyReminderThenRefresh(QPointer<ChatProposals> self, QString messageId,
                                                                    ProposalApproval approval)
{
    if (!self)
        co_return ProposalStatus::failed;
    const ProposalStatus status = co_await self->applyThroughPlugin<ReminderProposalPayload>(messageId, approval);
    // Any other status, such as executing for a card already running, starts no refresh. Nothing
    // of self is used after the co_await, so it needs no second null check, and the detached
    // refresh does not delay the answer.
    if (status == ProposalStatus::applied)
        detach(refreshReminders(), "ChatViewModel.refreshReminders");
    co_return status;
}

ChatProposals::Arm ChatProposals::applyKind(std::type_identity<EmailProposalPayload>, QString messageId,
                                            ProposalApproval approval, CardApplyInput input)
{
    // The override is captured for this run alone and not written to the payload, so a later apply
    // without it is checked again.
    ProposalStep<EmailProposalPayload> step
        = [send = pluginStep<EmailProposalPayload>(),
           overrideUnverified = input.overrideUnverified](EmailProposalPayload payload, PolicyContext context) {
              return runEmail(send, overrideUnverified, std::move(payload), std::move(context));
          };
    return applyProposal<EmailProposalPayload>(messageId, approval, decodeProposal<EmailProposalPayload>,
                                               std::move(step));
}

ChatProposals::Arm ChatProposals::applyKind(std::type_identity<SlackProposalPayload>, QString messageId,
                                            ProposalApproval approval, CardApplyInput)
{
    return applyThroughPlugin<SlackProposalPayload>(messageId, approval);
}

ChatProposals::Arm ChatProposals::applyKind(std::type_identity<DriveProposalPayload>, QString messageId,
                                            ProposalApproval approval, CardApplyInput)
{
    return applyThroughPlugin<DriveProposalPayload>(messageId, approval);
}

ChatProposals::Arm ChatProposals::applyKind(std::type_identity<GmailModifyProposalPayload>, QString messageId,
                                            ProposalApproval approval, CardApplyInput)
{
    return applyThroughPlugin<GmailModifyProposalPayload>(messageId, approval);
}

ChatProposals::Arm ChatProposals::applyKind(std::type_identity<LinearIssueProposalPayload>, QString messageId,
                                            ProposalApproval approval, CardApplyInput)
{
    return applyThroughPlugin<LinearIssueProposalPayload>(messageId, approval);
}

ChatProposals::Arm ChatProposals::applyKind(std::type_identity<ApprovalRequestPayload>, QString, ProposalApproval,
                                            CardApplyInput)
{
    return nothingApplied();
}

ChatProposals::Arm ChatProposals::applyKind(std::type_identity<ReplyTargetPickerPayload>, QString, ProposalApproval,
                                            CardApplyInput)
{
    return nothingApplied();
}

// The arm must exist although it does nothing, since the fold in apply names an overload for each
// kind.
ChatProposals::Arm ChatProposals::applyKind(std::type_identity<CalendarEventsViewPayload>, QString, ProposalApproval,
                                            CardApplyInput)
{
    return nothingApplied();
}

ChatProposals::Arm ChatProposals::applyKind(std::type_identity<PersonalTaskPayload>, QString, ProposalApproval,
                                            CardApplyInput)
{
    return nothingApplied();
}

// The hand-off and purchase entry operations live in files of their own.
template ChatProposals::ProposalStep<BrowserHandoffProposalPayload> ChatProposals::pluginStep<
    BrowserHandoffProposalPayload>() const;
template ChatProposals::ProposalStep<BrowserApprovalProposalPayload> ChatProposals::pluginStep<
    BrowserApprovalProposalPayload>() const;

} // namespace quillstead
