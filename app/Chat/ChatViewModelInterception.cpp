// The chat's side of action interception: the cards a reply's tags insert.

#include "app/Chat/ChatViewModel.h"

#include "core/Chat/ActionTags/CronProposalSupersede.h"
#include "core/Plugins/BrowserHandoffPlan.h"
#include "core/Plugins/PurchasePlan.h"
#include "core/Plugins/VaultRequestPlan.h"

namespace quillstead {

namespace {

// Joins several lambdas into one callable: it inherits from each of them, and the using line puts
// their call operators into one overload set for std::visit to choose from.
template <typename... F>
struct Overloaded : F...
{
    using F::operator()...;
};
// Clang 14 does not deduce an aggregate's template arguments on its own.
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

// The text a card shows in the thread list and in notifications.
QString cardBody(const ChatPayload &payload)
{
    // A lambda that names the payload type beats the generic one at the end. A payload type
    // without its own lambda therefore still compiles and gets an empty body, so a new card needs
    // a line here to show text.
    return std::visit(
        Overloaded{
            [](const CalendarProposalPayload &p) { return QStringLiteral("Calendar event: ") + p.title; },
            [](const CronProposalPayload &p) { return QStringLiteral("Scheduled helper: ") + p.name; },
            [](const ReminderProposalPayload &p) { return QStringLiteral("Reminder: ") + p.message; },
            [](const EmailProposalPayload &p) {
                // A thread id makes it a reply: for Ana and the subject Lunch the text is "Reply
                // to Ana: Lunch", and without a thread id "Email to Ana: Lunch".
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
                // The count is left out for exactly one item; three items under the title Refunds
                // give "Approval: Refunds (3 items)".
                return p.items.size() == 1 ? QStringLiteral("Approval: ") + p.title
                                           : QStringLiteral("Approval: %1 (%2 items)").arg(p.title).arg(p.items.size());
            },
            [](const PersonalTaskPayload &p) { return QStringLiteral("Task added: ") + p.ask; },
            [](const ReplyTargetPickerPayload &p) {
                return QStringLiteral("Pick which thread to reply in (%1 options)").arg(p.candidates.size());
            },
            [](const IntegrationWritePayload &p) { return QStringLiteral("Integration write: ") + p.summary; },
            [](const ConnectIntegrationPayload &p) { return QStringLiteral("Connect ") + p.name; },
            [](const CalendarEventsViewPayload &p) { return ChatViewModel::calendarEventsBody(p); },
            [](const auto &) { return QString(); },
        },
        payload);
}

// Read-only cards are sent; everything else waits for the user.
MessageStatus cardStatus(MessageKind kind)
{
    return kind == MessageKind::calendarEventsView || kind == MessageKind::personalTask ? MessageStatus::sent
                                                                                        : MessageStatus::pending;
}

} // namespace

QString ChatViewModel::assistantThreadId() const
{
    return ChatSession::assistantId;
}

QString ChatViewModel::createOrFindThreadId(const QString &recipient, const std::optional<QString> &handle,
                                            ThreadChannel channel)
{
    return createOrFindThread(recipient, handle, channel).id;
}

// Builds a card message, stores it and returns the thread it really went to with the message's id.
// That thread can differ from the one passed in, so callers must go on with the returned id.
std::pair<QString, QString> ChatViewModel::insertCard(const QString &threadId, const ChatPayload &payload)
{
    // An empty thread id means the assistant's thread.
    QString used = threadId.isEmpty() ? assistantThread().id : threadId;
    std::optional<QStringList> mirrors;
    std::optional<QString> recipientThread;
    // Email and Slack cards belong in the recipient's own thread, found or created by name and
    // address or target. Other payloads leave recipientThread empty and stay where the caller
    // asked.
    if (const auto *email = std::get_if<EmailProposalPayload>(&payload))
        recipientThread = createOrFindThreadId(email->to.displayName, email->to.address, ThreadChannel::email);
    else if (const auto *slack = std::get_if<SlackProposalPayload>(&payload))
        recipientThread = createOrFindThreadId(slack->displayName, slack->target, ThreadChannel::slack);
    // The mirror list is built from the caller's thread and the recipient's thread, and the card
    // itself then moves to the latter.
    if (recipientThread) {
        mirrors = mirrorList(threadId, *recipientThread);
        used = *recipientThread;
    }
    const MessageKind kind = ProposalPayloadKinds::kind(payload);
    // The message is made before the older cards are rewritten because they need its id for
    // supersededBy, but it is appended only after them.
    const ChatMessage message = ChatMessage::assistant(used, cardBody(payload), kind, ProposalPayloadKinds::encode(payload),
                                                       cardStatus(kind), mirrors);
    // Only the newest card of a scheduled job can be approved: earlier pending ones of the thread go.
    if (const auto *cron = std::get_if<CronProposalPayload>(&payload)) {
        // The new card is not in m_messages yet, so this search cannot pick it as one of its own
        // predecessors.
        for (const QString &id : CronProposalSupersede::supersededIds(m_messages, used, *cron)) {
            const ChatMessage *earlier = findMessage(id);
            // A missing message, a message without a payload or one that does not decode as a cron
            // proposal gives no card, and the id is skipped.
            std::optional<CronProposalPayload> card
                = earlier && earlier->payload ? ProposalPayloadKinds::decodeAs<CronProposalPayload>(*earlier->payload)
                                              : std::nullopt;
            if (!card)
                continue;
            // The rejection and the link to the newer card go into the payload, which is where
            // isSupersededCronCard looks. The message's own status and body are left alone.
            card->status = ProposalStatus::rejected;
            card->supersededBy = message.id;
            ChatMessage rewritten = *earlier;
            rewritten.payload = ProposalPayloadKinds::encode(*card);
            persistMessage(rewritten);
        }
    }
    appendAndPersist(message);
    // Only a recipient's thread is set active here; a card kept in the caller's or the assistant's
    // thread does not change that thread's status.
    if (recipientThread)
        markThreadStatus(used, ThreadStatus::active);
    return {used, message.id};
}

// Answers false for an unknown id, a message without a payload and a card of another kind, so
// callers need not check the kind first.
bool ChatViewModel::isSupersededCronCard(const QString &messageId) const
{
    const ChatMessage *card = findMessage(messageId);
    if (!card || !card->payload)
        return false;
    const std::optional<CronProposalPayload> payload = ProposalPayloadKinds::decodeAs<CronProposalPayload>(*card->payload);
    return payload && CronProposalSupersede::isSuperseded(*payload);
}

void ChatViewModel::distillSaveSkillSuggestion(const QString &)
{
    // The offer card keeps its reason until the skills service can suggest the rest.
}

void ChatViewModel::touchSkill(const QString &)
{
    // No skills store is kept on this computer yet; the reply still shows the skill's name.
}

} // namespace quillstead
