#pragma once

#include "app/Chat/ChatMessageAccess.h"
#include "core/Actions/Plugins/ActionPluginFactory.h"
#include "core/Actions/Plugins/PluginDispatch.h"
#include "core/Actions/Plugins/PurchasePlan.h"
#include "core/Actions/Policy/PolicyScope.h"
#include "core/Chat/Payloads/CardApplyInput.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "core/Chat/Transport/SendInFlightGate.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace quillstead {

// The proposal cards of the chat: inserting them, applying, editing and rejecting them, purchases,
// the vault, integrations, approval requests, tasks, skills, reply targets and drafted sends. The
// chat view model owns it (a child of it) and callers reach it through ChatViewModel::proposals();
// it reads and writes the chat only through ChatMessageAccess. Main thread only.
//
// A member coroutine keeps a QPointer to this object and touches nothing of it once that is null
// after a co_await: the view model, and this object with it, may go while a request is awaited.
class ChatProposals final : public QObject
{
    Q_OBJECT

public:
    // Item id -> field label -> new value.
    using ApprovalEdits = QHash<QString, QHash<QString, QString>>;

    ChatProposals(ChatMessageAccess &chat, ActionPluginFactory::Make plugins, QObject *parent = nullptr);

    // --- callbacks the coordinator installs
    std::function<void()> onProposalEditBegan;
    std::function<void(QString)> onPolicyNotice;
    // The cards being edited in the chat.
    const QSet<QString> &editingMessageIds() const { return m_editingMessageIds; }

    // --- what the thread's cards read and change
    // The loaded message with that id; null when it is gone.
    const ChatMessage *findMessage(const QString &messageId) const { return m_chat.findMessage(messageId); }
    // An apply or a draft send of the message runs, whatever the message shows now: a sync may have
    // put back its pending copy meanwhile.
    bool isApplyRunning(const QString &messageId) const;
    // Mutates the payload of a card still waiting for the user (CardStateRules::awaitsUser) whose
    // apply or send does not run, then writes, saves and uploads the message. False, and nothing
    // written, when the message is gone, has no payload that decodes or encodes, or is past waiting:
    // a late edit or sender choice never changes what was sent.
    bool updateProposalPayload(const QString &messageId, const std::function<void(ChatPayload &)> &mutate);
    // A card's edit mode: the id joins or leaves editingMessageIds. An apply, a send or a rejection of
    // the card takes it out as well, whichever path started it.
    void setEditing(const QString &messageId, bool editing);

    // --- task metadata of messages
    void markTaskComplete(const QString &messageId);
    void reopenTask(const QString &messageId);

    // --- approval items and upload helpers
    void setApprovalDecision(const QString &messageId, const QString &itemId, ApprovalRequestPayload::Decision decision,
                             const std::optional<QHash<QString, QString>> &edits);
    void approveAllApprovalItems(const QString &messageId, const ApprovalEdits &edits);
    static QString compactResponseBody(const QString &text);

    // --- what interception inserts (ChatInterceptionSide forwards here)
    // Appends and persists a card of the payload's kind in the thread (the assistant thread when the
    // id is empty; an e-mail or Slack card in the recipient's thread); the thread id used and the new
    // message id. Earlier pending cards of the same scheduled job in the thread become rejected,
    // superseded by a new one.
    std::pair<QString, QString> insertCard(const QString &threadId, const ChatPayload &payload);
    // Starts filling a save-skill offer's suggestion; nobody waits for it.
    void distillSaveSkillSuggestion(const QString &messageId);

    // --- proposals: insert, apply, reject, hand-off, purchases
    // Cards of every kind go in through insertCard; e-mail and Slack cards are mirrored into the thread
    // they were proposed in.
    using InsertedIds = std::pair<QString, QString>;
    static QString calendarEventsBody(const CalendarEventsViewPayload &payload);
    // A task card, open, from its ask and due time; the thread it went into and the new message id.
    InsertedIds insertPersonalTask(const QString &threadId, const QString &ask, const std::optional<QDateTime> &dueAt);
    // True only for a loaded scheduled-job card rejected because a newer card replaced it.
    bool isSupersededCronCard(const QString &messageId) const;
    // Writes a changed payload into its message (body, kind and status stay), saves and uploads it;
    // nothing when the message is no longer loaded or the payload does not encode.
    template <typename P>
    void persistPayload(const QString &messageId, const P &payload)
    {
        std::optional<QByteArray> bytes;
        try {
            bytes = JsonEncoder::plain().encode(payload);
        } catch (const EncodingError &) {
            return;
        }
        persistPayloadBytes(messageId, std::move(*bytes));
    }

    // The generic apply: refuses a card that is executing or applied, or whose apply is still
    // running; publishes executing (not saved); runs `apply` with its own policy context; stores the
    // outcome (a step that throws, or ends neither applied nor failed, is stored failed) and returns
    // the final status. A policy refusal fails the card whatever the step returned.
    template <typename P>
    using ProposalDecode = std::function<std::optional<P>(const QByteArray &)>;
    template <typename P>
    using ProposalStep = std::function<QCoro::Task<P>(P, PolicyContext)>;
    // The step that runs the plugin of the payload's kind once on it (the catch-up's mail and Slack
    // replies use it too, with the one send gate of the chat).
    template <typename P>
    ProposalStep<P> pluginStep() const;
    SendInFlightGate &sendGate() { return m_sendGate; }
    template <typename P>
    QCoro::Task<ProposalStatus> applyProposal(const QString &messageId, ProposalApproval approval,
                                              ProposalDecode<P> decode, ProposalStep<P> apply)
    {
        ErasedApply erased;
        erased.decode = [decode = std::move(decode)](const QByteArray &bytes) -> std::optional<ChatPayload> {
            if (std::optional<P> payload = decode(bytes))
                return ChatPayload(std::move(*payload));
            return std::nullopt;
        };
        erased.apply = [apply = std::move(apply)](ChatPayload payload, PolicyContext context) {
            return applyTyped<P>(apply, std::get<P>(std::move(payload)), std::move(context));
        };
        return runApply(QPointer<ChatProposals>(this), messageId, approval, std::move(erased));
    }
    // Applies the card by its stored kind, with what that kind asks beyond its payload. The card passes
    // user; the HUD user; the coordinator's auto-run automatic. Callers skip a superseded scheduled job
    // first (isSupersededCronCard). A message gone, or of a kind nothing applies, answers failed.
    QCoro::Task<ProposalStatus> apply(const QString &messageId, ProposalApproval approval, CardApplyInput input = {});
    // Refuses a card still waiting for the user (pending or failed; a purchase also while its admin
    // decides): rejected, a picker dismissed, an approval request's items skipped. A refused hand-off
    // ends its remote session; a refused purchase tells the assistant in the card's thread. Any other
    // card, and a message that is gone, stays as it is.
    void rejectProposal(const QString &messageId);
    // The remote session ended by itself: a pending card fails with the ended text; others stay.
    void markBrowserHandoffEnded(const QString &messageId);
    // Asks whether the admin decided a waiting purchase and stores the answer; none when no redeem
    // was made (not waiting, waited too long, or one already running for the card).
    QCoro::Task<std::optional<PurchaseRedeem::Result>> redeemPurchaseApproval(const QString &messageId);
    // Redeems every waiting purchase among the loaded messages, one after another.
    QCoro::Task<void> recheckPendingPurchaseApprovals();
    // The plain payload decoder every kind passes.
    template <typename P>
    static std::optional<P> decodeProposal(const QByteArray &bytes)
    {
        return ProposalPayloadKinds::decodeAs<P>(bytes);
    }

    // --- proposals: sending, vault, integrations, approvals, tasks, skills, reply target
    // Sends an approved delegation draft through its channel's plugin; nothing when the draft is
    // gone, unreadable, or already sending or sent.
    QCoro::Task<std::optional<PluginDispatch::Result>> sendDraft(QString messageId, ProposalApproval approval,
                                                                 bool overrideUnverified);
    void submitApprovalRequest(const QString &messageId, const ApprovalEdits &edits);
    void togglePersonalTaskComplete(const QString &messageId);
    std::pair<QString, QString> insertSaveSkillProposal(const QString &threadId, const QString &reason,
                                                        const QString &sourceSessionId,
                                                        const std::optional<QString> &anchorMessageId);
    void pickReplyTarget(const QString &messageId, qsizetype index);

private:
    struct ErasedApply
    {
        std::function<std::optional<ChatPayload>(const QByteArray &)> decode;
        std::function<QCoro::Task<ChatPayload>(ChatPayload, PolicyContext)> apply;
    };
    template <typename P>
    static QCoro::Task<ChatPayload> applyTyped(ProposalStep<P> apply, P payload, PolicyContext context)
    {
        P result = co_await apply(std::move(payload), std::move(context));
        co_return ChatPayload(std::move(result));
    }
    static QCoro::Task<ProposalStatus> runApply(QPointer<ChatProposals> self, QString messageId,
                                                ProposalApproval approval, ErasedApply erased);
    // The generic apply with the plain decoder and that step.
    template <typename P>
    QCoro::Task<ProposalStatus> applyThroughPlugin(const QString &messageId, ProposalApproval approval);
    // One arm per kind of CardKinds, which apply() picks by the stored kind and does not compile
    // without. Where an arm's work lives: ChatProposalsApplySteps.cpp for the kinds their own plugin
    // carries out, then the hand-off, purchase, vault, integrations and skills files.
    using Arm = QCoro::Task<ProposalStatus>;
    Arm applyKind(std::type_identity<CalendarProposalPayload>, QString messageId, ProposalApproval, CardApplyInput);
    Arm applyKind(std::type_identity<CronProposalPayload>, QString messageId, ProposalApproval, CardApplyInput);
    // An applied reminder also starts a refresh of the reminders screen.
    Arm applyKind(std::type_identity<ReminderProposalPayload>, QString messageId, ProposalApproval, CardApplyInput);
    // Without the override an unverified recipient or an unfilled placeholder fails the card unsent.
    Arm applyKind(std::type_identity<EmailProposalPayload>, QString messageId, ProposalApproval, CardApplyInput);
    Arm applyKind(std::type_identity<GmailModifyProposalPayload>, QString messageId, ProposalApproval, CardApplyInput);
    Arm applyKind(std::type_identity<LinearIssueProposalPayload>, QString messageId, ProposalApproval, CardApplyInput);
    Arm applyKind(std::type_identity<SlackProposalPayload>, QString messageId, ProposalApproval, CardApplyInput);
    Arm applyKind(std::type_identity<DriveProposalPayload>, QString messageId, ProposalApproval, CardApplyInput);
    // The user finished the hand-off: ends the remote session through its plugin and, once ended,
    // resumes the assistant in the card's thread with the input's sentence (else the plan's).
    Arm applyKind(std::type_identity<BrowserHandoffProposalPayload>, QString messageId, ProposalApproval,
                  CardApplyInput);
    // Asks for the purchase's approval token; a token resumes the assistant in the card's thread.
    Arm applyKind(std::type_identity<BrowserApprovalProposalPayload>, QString messageId, ProposalApproval,
                  CardApplyInput);
    // The login and the one-time-code key go into the vault request only.
    Arm applyKind(std::type_identity<VaultRequestProposalPayload>, QString messageId, ProposalApproval, CardApplyInput);
    // The key goes into the connection request only.
    Arm applyKind(std::type_identity<ConnectIntegrationPayload>, QString messageId, ProposalApproval, CardApplyInput);
    Arm applyKind(std::type_identity<IntegrationWritePayload>, QString messageId, ProposalApproval, CardApplyInput);
    // Saves the helper as the input has it; answers the payload's status once the save ends.
    Arm applyKind(std::type_identity<SaveSkillProposalPayload>, QString messageId, ProposalApproval, CardApplyInput);
    // Nothing applies these: an approval request is decided item by item and submitted, a picker
    // picked, a calendar view only shown, a task ticked.
    Arm applyKind(std::type_identity<ApprovalRequestPayload>, QString messageId, ProposalApproval, CardApplyInput);
    Arm applyKind(std::type_identity<ReplyTargetPickerPayload>, QString messageId, ProposalApproval, CardApplyInput);
    Arm applyKind(std::type_identity<CalendarEventsViewPayload>, QString messageId, ProposalApproval, CardApplyInput);
    Arm applyKind(std::type_identity<PersonalTaskPayload>, QString messageId, ProposalApproval, CardApplyInput);
    static QCoro::Task<ProposalStatus> applyReminderThenRefresh(QPointer<ChatProposals> self, QString messageId,
                                                                ProposalApproval approval);
    static QCoro::Task<ProposalStatus> finishHandoff(QPointer<ChatProposals> self, QString messageId,
                                                     std::optional<QString> resumeText);
    static QCoro::Task<ProposalStatus> finishPurchaseApproval(QPointer<ChatProposals> self, QString messageId,
                                                              ProposalApproval approval);
    static QCoro::Task<std::optional<PurchaseRedeem::Result>> redeem(QPointer<ChatProposals> self, QString messageId);
    static QCoro::Task<void> recheckPurchases(QPointer<ChatProposals> self);

    InsertedIds insertProposalMessage(const QString &threadId, const ChatPayload &payload);
    void persistPayloadBytes(const QString &messageId, QByteArray bytes);
    // The message's payload as P; none when the message is gone or its payload does not decode.
    template <typename P>
    std::optional<P> loadedPayload(const QString &messageId) const
    {
        const ChatMessage *message = m_chat.findMessage(messageId);
        if (!message || !message->payload)
            return std::nullopt;
        return ProposalPayloadKinds::decodeAs<P>(*message->payload);
    }
    // The thread of a loaded message.
    std::optional<QString> threadOf(const QString &messageId) const
    {
        const ChatMessage *message = m_chat.findMessage(messageId);
        return message ? std::optional<QString>(message->sessionId) : std::nullopt;
    }
    // The opening of a card's own backend write: its payload, admitted by the send gate (held until
    // the caller ends it) and stored executing; or, when the card is gone, unreadable, in flight or
    // done, the status to answer at once.
    template <typename P>
    std::variant<P, ProposalStatus> beginCardWrite(const QString &messageId)
    {
        std::optional<P> payload = loadedPayload<P>(messageId);
        if (!payload)
            return ProposalStatus::failed;
        switch (m_sendGate.admit(messageId, payload->status == ProposalStatus::applied)) {
        case SendAdmission::alreadySent:
            return ProposalStatus::applied;
        case SendAdmission::inFlight:
            return ProposalStatus::executing;
        case SendAdmission::proceed:
            break;
        }
        payload->status = ProposalStatus::executing;
        persistPayload(messageId, *payload);
        return std::move(*payload);
    }
    void resumeAfterConnect(const QString &connectionName, const std::optional<QString> &objective,
                            const std::optional<QString> &originatingThreadId);
    QCoro::Task<void> distillSuggestion(QString messageId);
    void mutateTaskMeta(const QString &messageId, const std::function<void(std::optional<TaskMeta> &)> &mutate);
    void mutateApproval(const QString &messageId, const std::function<void(ApprovalRequestPayload &)> &change);
    static ApprovalRequestPayload merging(ApprovalRequestPayload payload, const ApprovalEdits &edits);

    ChatMessageAccess &m_chat; // the view model, which owns this object
    ActionPluginFactory::Make m_plugins;
    // Cards whose apply runs, so a second approve is refused even after a sync replaced the message.
    QSet<QString> m_applyingMessageIds;
    SendInFlightGate m_sendGate;
    QSet<QString> m_redeemsInFlight;
    QSet<QString> m_editingMessageIds;
    // Drafts whose send runs: the message's own status alone is not enough, as for the applies.
    QSet<QString> m_sendingDraftIds;
};

} // namespace quillstead
