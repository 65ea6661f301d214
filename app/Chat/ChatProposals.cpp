// Proposal cards in the chat: the insert family every card goes through, the supersede of older
// scheduled-job cards and the write-back of a changed payload.

#include "app/Chat/ChatProposals.h"

#include "core/Actions/ActionTags/CronProposalSupersede.h"
#include "core/Actions/Plugins/BrowserHandoffPlan.h"
#include "core/Actions/Plugins/PurchasePlan.h"
#include "core/Actions/Plugins/VaultRequestPlan.h"
#include "core/Actions/Policy/OrgPolicy.h"
#include "core/Chat/Model/ThreadMirrors.h"
#include "core/Chat/Payloads/CardKinds.h"
#include "core/Services/Coding/Overloaded.h"
#include "core/Services/Diagnostics/Analytics.h"
#include "core/Services/Diagnostics/Logger.h"

namespace quillstead {

namespace {

// The exact complement of the card kinds, so no payload type falls between the two.
template <typename P>
concept NoCard = !CardKindPayload<P>;

// Messages that are no card have no card text.
struct NoCardBody
{
    // The constraint is what keeps a card kind without its own arm from compiling. An
    // unconstrained catch-all would accept it and give it an empty body.
    template <NoCard P>
    QString operator()(const P &) const
    {
        return {};
    }
};

// The text a card shows in the thread list and in notifications; a card kind without its arm does
// not compile.
QString cardBody(const ChatPayload &payload)
{
    return std::visit(
        Overloaded{
            [](const CalendarProposalPayload &p) { return QStringLiteral("Calendar event: ") + p.title; },
            [](const CronProposalPayload &p) { return QStringLiteral("Scheduled helper: ") + p.name; },
            [](const ReminderProposalPayload &p) { return QStringLiteral("Reminder: ") + p.message; },
            [](const EmailProposalPayload &p) {
                // A thread id marks an answer within an existing mail thread: "Reply to Ann:
                // Budget" rather than "Email to Ann: Budget".
                return (p.threadId ? QStringLiteral("Reply to ") : QStringLiteral("Email to ")) + p.to.displayName
                    + QStringLiteral(": ") + p.subject;
            },
            [](const SlackProposalPayload &p) {
                return (p.threadTs ? QStringLiteral("Reply to ") : QStringLiteral("Slack ")) + p.displayName;
            },
            [](const DriveProposalPayload &p) { return QStringLiteral("Drive: ") + p.summary; },
            [](const GmailModifyProposalPayload &p) { return QStringLiteral("Gmail: ") + p.summary; },
            [](const LinearIssueProposalPayload &p) { return QStringLiteral("Linear issue: ") + p.title; },
            [](const BrowserHandoffProposalPayload &p) {
                return QStringLiteral("Browser: ") + BrowserHandoffPlan::headline(p.site);
            },
            [](const BrowserApprovalProposalPayload &p) {
                return QStringLiteral("Purchase: ") + PurchasePlan::headline(p.site, p.total);
            },
            [](const VaultRequestProposalPayload &p) {
                return QStringLiteral("Vault: ") + VaultRequestPlan::headline(p.site);
            },
            [](const ApprovalRequestPayload &p) {
                // Only a single item goes without the count; three items under the title Trip read
                // "Approval: Trip (3 items)".
                return p.items.size() == 1 ? QStringLiteral("Approval: ") + p.title
                                           : QStringLiteral("Approval: %1 (%2 items)").arg(p.title).arg(p.items.size());
            },
            [](const PersonalTaskPayload &p) { return QStringLiteral("Task added: ") + p.ask; },
            [](const ReplyTargetPickerPayload &p) {
                return QStringLiteral("Pick which thread to reply in (%1 options)").arg(p.candidates.size());
            },
            [](const IntegrationWritePayload &p) { return QStringLiteral("Integration write: ") + p.summary; },
            [](const ConnectIntegrationPayload &p) { return QStringLiteral("Connect ") + p.name; },
            [](const CalendarEventsViewPayload &p) { return ChatProposals::calendarEventsBody(p); },
            // Inserted with its own text (insertSaveSkillProposal), never through here.
            [](const SaveSkillProposalPayload &) { return QString(); },
            NoCardBody{},
        },
        payload);
}

// Read-only cards are sent; everything else waits for the user.
MessageStatus cardStatus(MessageKind kind)
{
    return kind == MessageKind::calendarEventsView || kind == MessageKind::personalTask ? MessageStatus::sent
                                                                                        : MessageStatus::pending;
}

// What a card shows when its step broke down without a reason of its own.
const QString stepBrokeDown = QStringLiteral("Something went wrong. Try again.");

} // namespace

ChatProposals::ChatProposals(ChatMessageAccess &chat, ActionPluginFactory::Make plugins, QObject *parent)
    : QObject(parent)
    , m_chat(chat)
    , m_plugins(std::move(plugins))
{
}

QString ChatProposals::calendarEventsBody(const CalendarEventsViewPayload &payload)
{
    switch (payload.events.size()) {
    case 0:
        return QStringLiteral("No events");
    case 1:
        return payload.events.first().summary;
    default:
        return QString::number(payload.events.size()) + QStringLiteral(" events");
    }
}

// Picks the thread, builds the message, retires older cards of the same scheduled job, then
// appends the new one. The ids returned name the thread the card really went to, which callers
// should use instead of the one they passed.
ChatProposals::InsertedIds ChatProposals::insertProposalMessage(const QString &threadId, const ChatPayload &payload)
{
    // An empty id stands for the assistant thread. The origin is kept apart from `used`, because
    // the mirror list needs both once the card moves to a recipient's thread.
    const QString origin = threadId.isEmpty() ? m_chat.assistantThread().id : threadId;
    QString used = origin;
    std::optional<QStringList> mirrors;
    std::optional<QString> recipientThread;
    // Email and Slack drafts belong to the thread of the person addressed, which is created here
    // if there is none. Other payloads stay in the origin.
    if (const auto *email = std::get_if<EmailProposalPayload>(&payload))
        recipientThread = m_chat.createOrFindThread(email->to.displayName, email->to.address, ThreadChannel::email).id;
    else if (const auto *slack = std::get_if<SlackProposalPayload>(&payload))
        recipientThread = m_chat.createOrFindThread(slack->displayName, slack->target, ThreadChannel::slack).id;
    if (recipientThread) {
        mirrors = ThreadMirrors::mirrorList(origin, *recipientThread);
        used = *recipientThread;
    }
    const MessageKind kind = ProposalPayloadKinds::kind(payload);
    // Built before the older cards are touched, since each of them records this message's id in
    // `supersededBy`.
    const ChatMessage message = ChatMessage::assistant(
        used, cardBody(payload), kind, ProposalPayloadKinds::encode(payload), cardStatus(kind), mirrors);
    // Only the newest card of a scheduled job can be approved. The older ones are stored before the
    // new card shows, so no reader sees both pending.
    if (const auto *cron = std::get_if<CronProposalPayload>(&payload)) {
        // The new card is not in the loaded list yet, so it cannot be found as one of its own
        // predecessors.
        for (const QString &id : CronProposalSupersede::supersededIds(m_chat.loadedMessages(), used, *cron)) {
            // A decoded copy, which reaches the chat only through persistPayload(). A card that
            // can no longer be read as a scheduled job is left as it is.
            std::optional<CronProposalPayload> card = loadedPayload<CronProposalPayload>(id);
            if (!card)
                continue;
            card->status = ProposalStatus::rejected;
            card->supersededBy = message.id;
            persistPayload(id, *card);
        }
    }
    m_chat.appendAndPersist(message);
    if (recipientThread)
        m_chat.markThreadStatus(used, ThreadStatus::active);
    return {used, message.id};
}

ChatProposals::InsertedIds ChatProposals::insertPersonalTask(const QString &threadId, const QString &ask,
                                                             const std::optional<QDateTime> &dueAt)
{
    // Starts from a fresh payload, so anything besides the ask and the due time in a payload given
    // to insertCard() is not carried over.
    PersonalTaskPayload task;
    task.ask = ask;
    task.dueAt = dueAt;
    return insertProposalMessage(threadId, task);
}

std::pair<QString, QString> ChatProposals::insertCard(const QString &threadId, const ChatPayload &payload)
{
    // A task card starts open, from its ask and due time.
    if (const auto *task = std::get_if<PersonalTaskPayload>(&payload))
        return insertPersonalTask(threadId, task->ask, task->dueAt);
    return insertProposalMessage(threadId, payload);
}

bool ChatProposals::isSupersededCronCard(const QString &messageId) const
{
    // A message that is gone or holds no scheduled-job payload counts as not superseded.
    const auto card = loadedPayload<CronProposalPayload>(messageId);
    return card && CronProposalSupersede::isSuperseded(*card);
}

void ChatProposals::persistPayloadBytes(const QString &messageId, QByteArray bytes)
{
    const ChatMessage *found = m_chat.findMessage(messageId);
    if (!found)
        return;
    // Works on a copy because `found` points into the chat's own list, where persistMessage() then
    // replaces the message by id. If the message is gone the bytes are dropped.
    ChatMessage message = *found;
    message.payload = std::move(bytes);
    m_chat.persistMessage(message);
}

// Runs one approved card: stamps it executing, awaits its step, settles on applied or failed, and
// writes that back. The parameters are taken by value because the coroutine outlives the caller's
// expressions, and `self` must be checked again after anything that may have destroyed the object.
QCoro::Task<ProposalStatus> ChatProposals::runApply(QPointer<ChatProposals> self, QString messageId,
                                                    ProposalApproval approval, ErasedApply erased)
{
    if (!self)
        co_return ProposalStatus::failed;
    // Every lookup after the first tries the card's last place before searching the loaded list.
    qsizetype at = -1;
    if (self->m_chat.locateMessage(messageId, at) < 0)
        co_return ProposalStatus::failed;
    // locateMessage() has left the position in `at`. This pointer holds only until the list
    // changes and is not used after the card is stamped.
    const ChatMessage *found = &self->m_chat.loadedMessages()[at];
    if (!found->payload)
        co_return ProposalStatus::failed;
    std::optional<ChatPayload> payload = erased.decode(*found->payload);
    // The carrier points into `payload`, so setting the status through it changes what is encoded
    // and handed to the step.
    HasProposalStatus *carrier = payload ? ProposalPayloadKinds::statusCarrier(*payload) : nullptr;
    if (!carrier)
        co_return ProposalStatus::failed;
    // Kept from before the executing stamp, as the bytes to restore if the result cannot be
    // encoded.
    const QByteArray original = *found->payload;
    const ProposalStatus before = carrier->proposalStatus();
    // A second approval reports the state it finds and does not run the step again. A failed card
    // passes, so it can be tried anew.
    if (before == ProposalStatus::executing || before == ProposalStatus::applied)
        co_return before;
    // The stamp alone is not enough: a sync may replace the message with its stored, pending copy
    // while the step runs.
    if (self->m_applyingMessageIds.contains(messageId))
        co_return ProposalStatus::executing;
    // Whoever approved it, the card's editor has nothing left to change.
    self->m_editingMessageIds.remove(messageId);

    carrier->setProposalStatus(ProposalStatus::executing);
    // Held before the executing copy is published, so the views it reaches read the apply running.
    self->m_applyingMessageIds.insert(messageId);
    // Changes the loaded copy only. Nothing is saved or uploaded until there is an outcome, so the
    // stored card does not say executing. If encoding fails the step still runs.
    if (std::optional<QByteArray> executing = ProposalPayloadKinds::encode(*payload))
        self->m_chat.updateMessage(messageId, [&](ChatMessage &message) { message.payload = std::move(executing); });

    // One context per run: the step reports policy decisions to its recorder, which is read once
    // the step is over.
    const PolicyContext context = PolicyContext::fresh();
    std::optional<ChatPayload> returned;
    // No exception from the step may leave here, or the id would stay in the applying set and
    // later approvals would be answered with executing. A throw leaves `returned` empty, which
    // counts as failed below.
    try {
        returned = co_await erased.apply(*payload, context);
    } catch (const std::exception &error) {
        qCWarning(Log::app, "applyProposal: step threw for %s: %s", qPrintable(messageId), error.what());
    } catch (...) {
        qCWarning(Log::app, "applyProposal: step threw for %s", qPrintable(messageId));
    }
    // The object went away during the step, so nothing can be written back; the caller still
    // learns how the step ended.
    if (!self)
        co_return returned ? ProposalPayloadKinds::statusCarrier(*returned)->proposalStatus() : ProposalStatus::failed;
    // Released before the outcome is published, so views hearing of that change no longer read the
    // apply as running.
    self->m_applyingMessageIds.remove(messageId);

    // Without a returned payload this is the copy still stamped executing, which the next check
    // turns into failed.
    ChatPayload result = returned ? std::move(*returned) : *payload;
    HasProposalStatus *outcome = ProposalPayloadKinds::statusCarrier(result);
    ProposalErrorCarrying *error = ProposalPayloadKinds::errorCarrier(result);
    // Applied and failed are the only accepted ends. A step that returns pending, for example, is
    // stored as failed with the general message, while one that returns failed keeps its own.
    if (!returned
        || (outcome->proposalStatus() != ProposalStatus::applied
            && outcome->proposalStatus() != ProposalStatus::failed)) {
        outcome->setProposalStatus(ProposalStatus::failed);
        if (error)
            error->setProposalErrorMessage(stepBrokeDown);
    }

    const std::optional<PolicyBlock> blocked = context.recorder()->blocked();
    // A policy block overrules the step's own result, even applied, and replaces its message.
    if (blocked) {
        outcome->setProposalStatus(ProposalStatus::failed);
        if (error)
            error->setProposalErrorMessage(OrgPolicyCopy::blockedCard);
        if (self->onPolicyNotice)
            self->onPolicyNotice(OrgPolicyCopy::blockedCard);
    } else if (context.recorder()->pendingApprovalId() && self->onPolicyNotice) {
        // Waiting for an admin only raises a notice; the outcome stays what the step made it.
        self->onPolicyNotice(OrgPolicyCopy::pendingAdminApproval);
    }
    // A notice may have run anything; the view model may be gone.
    if (!self)
        co_return outcome->proposalStatus();
    // By now the status is applied or failed. Applied runs and blocked ones are counted; a run
    // that failed for another reason is not.
    if (blocked || outcome->proposalStatus() != ProposalStatus::failed) {
        Analytics::shared().capture(QStringLiteral("proposal_approved"),
                                    {{QStringLiteral("approval"), rawValue(approval)},
                                     {QString::fromLatin1(PolicyAnalytics::propertyKey), blocked.has_value()}});
    }

    // Located afresh, as the list may have changed during the step or the notice. A card that is
    // gone is not written, but its status is still returned.
    if (self->m_chat.locateMessage(messageId, at) >= 0) {
        const std::optional<QByteArray> bytes = ProposalPayloadKinds::encode(result);
        // Never left executing: without a result to store the card shows what is stored.
        self->m_chat.updateMessage(messageId,
                                   [&](ChatMessage &message) { message.payload = bytes ? *bytes : original; });
        if (bytes) {
            // Read after the update, so the copy saved and uploaded carries the outcome. When
            // encoding failed both are skipped, since this run changed nothing in the store.
            const ChatMessage &stored = self->m_chat.loadedMessages()[at];
            self->m_chat.saveMessageLocally(stored);
            self->m_chat.uploadMessageDetached(stored);
        }
    }
    co_return outcome->proposalStatus();
}

} // namespace quillstead
