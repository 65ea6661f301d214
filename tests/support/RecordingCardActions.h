#pragma once

// The thread cards' actions over an in-memory chat: every intent is recorded in order; payload
// updates follow the real rule (only a card still waiting, whose apply or send does not run);
// applies and sends answer at once, or when `gate` is completed when one is set. Header-only.

#include "app/Main/Thread/Cards/CardActions.h"
#include "core/Chat/Presentation/CardStateRules.h"
#include "core/Services/Async/Completion.h"

#include <QSet>

namespace quillstead::test {

class RecordingCardActions final : public CardActions
{
public:
    struct Call
    {
        // What was asked: "sendDraft", "apply" (input: what came with it), "reject", "pick", "update",
        // "editing", "editBegan", "select", "toggleTask", "decide" (flag: approved), "approveAll",
        // "submitApproval", "handoffEnded", "redeem".
        QString what;
        QString messageId;
        bool flag = false; // the override, the editing value, or whether the update was written
        qsizetype index = -1;
        CardApplyInput input;
        bool operator==(const Call &) const = default;
    };

    QList<Call> calls;
    QList<ChatSession> threadList;
    QList<ChatMessage> messageList;
    // Ids whose apply or send the "view model" reports running.
    QSet<QString> running;
    QSet<QString> editing;
    // Each apply and send waits for it while set.
    std::optional<Completion<bool>> gate;
    std::optional<PluginDispatch::Result> sendAnswer = PluginDispatch::Result{true, QStringLiteral("Sent"), {}, {}};
    ProposalStatus applyAnswer = ProposalStatus::applied;

    // Replaces the message with the same id, or appends it; announces the change.
    void put(const ChatMessage &message)
    {
        for (ChatMessage &stored : messageList) {
            if (stored.id == message.id) {
                stored = message;
                Q_EMIT threadMessagesChanged(message.sessionId);
                return;
            }
        }
        messageList.append(message);
        Q_EMIT threadMessagesChanged(message.sessionId);
    }
    QList<Call> callsNamed(const QString &what) const
    {
        QList<Call> out;
        for (const Call &call : calls)
            if (call.what == what)
                out.append(call);
        return out;
    }

    QList<ChatSession> threads() const override { return threadList; }
    QList<ChatMessage> messages(const QString &threadId) const override
    {
        QList<ChatMessage> out;
        for (const ChatMessage &message : messageList)
            if (message.sessionId == threadId)
                out.append(message);
        return out;
    }
    std::optional<ChatMessage> message(const QString &messageId) const override
    {
        for (const ChatMessage &message : messageList)
            if (message.id == messageId)
                return message;
        return std::nullopt;
    }
    bool isApplyRunning(const QString &messageId) const override { return running.contains(messageId); }
    bool isEditing(const QString &messageId) const override { return editing.contains(messageId); }

    QCoro::Task<std::optional<PluginDispatch::Result>> sendDraft(QString messageId, bool overrideUnverified) override
    {
        calls.append({QStringLiteral("sendDraft"), messageId, overrideUnverified});
        co_await held();
        // A copy: QCoro 0.8 moves from a non-const lvalue given to co_return.
        co_return std::optional<PluginDispatch::Result>(sendAnswer);
    }
    // Recorded, then answered with `applyAnswer` once the gate (if any) opens.
    QCoro::Task<ProposalStatus> apply(QString messageId, CardApplyInput input) override
    {
        calls.append(
            Call{QStringLiteral("apply"), std::move(messageId), input.overrideUnverified, -1, std::move(input)});
        co_await held();
        co_return applyAnswer;
    }
    void rejectProposal(const QString &messageId) override { calls.append({QStringLiteral("reject"), messageId}); }
    void pickReplyTarget(const QString &messageId, qsizetype index) override
    {
        calls.append({QStringLiteral("pick"), messageId, false, index});
    }
    bool updateProposalPayload(const QString &messageId, const std::function<void(ChatPayload &)> &mutate) override
    {
        const bool written = write(messageId, mutate);
        calls.append({QStringLiteral("update"), messageId, written});
        return written;
    }
    void setEditing(const QString &messageId, bool on) override
    {
        calls.append({QStringLiteral("editing"), messageId, on});
        if (on)
            editing.insert(messageId);
        else
            editing.remove(messageId);
    }
    void proposalEditBegan() override { calls.append({QStringLiteral("editBegan"), {}}); }
    void selectThread(const QString &threadId) override { calls.append({QStringLiteral("select"), threadId}); }

    // The calendar, reminder, scheduled-job and task cards.
    QSet<QString> superseded;
    bool isSupersededCronCard(const QString &messageId) const override { return superseded.contains(messageId); }
    void togglePersonalTaskComplete(const QString &messageId) override
    {
        calls.append({QStringLiteral("toggleTask"), messageId});
    }

    // The approval, hand-off, vault and purchase cards: the approval edits are recorded.
    QList<ApprovalEdits> approvalEdits;
    std::optional<PurchaseRedeem::Result> redeemAnswer;
    void setApprovalDecision(const QString &messageId, const QString &itemId, ApprovalRequestPayload::Decision decision,
                             const std::optional<QHash<QString, QString>> &edits) override
    {
        calls.append({QStringLiteral("decide"), messageId, decision == ApprovalRequestPayload::Decision::approved});
        ApprovalEdits recorded;
        if (edits)
            recorded.insert(itemId, *edits);
        approvalEdits.append(recorded);
    }
    void approveAllApprovalItems(const QString &messageId, const ApprovalEdits &edits) override
    {
        calls.append({QStringLiteral("approveAll"), messageId});
        approvalEdits.append(edits);
    }
    void submitApprovalRequest(const QString &messageId, const ApprovalEdits &edits) override
    {
        calls.append({QStringLiteral("submitApproval"), messageId});
        approvalEdits.append(edits);
    }
    void markBrowserHandoffEnded(const QString &messageId) override
    {
        calls.append({QStringLiteral("handoffEnded"), messageId});
    }
    QCoro::Task<std::optional<PurchaseRedeem::Result>> redeemPurchaseApproval(QString messageId) override
    {
        calls.append({QStringLiteral("redeem"), std::move(messageId)});
        co_await held();
        co_return std::optional<PurchaseRedeem::Result>(redeemAnswer);
    }
    // What came with each apply, in order.
    QList<CardApplyInput> applyInputs() const
    {
        QList<CardApplyInput> out;
        for (const Call &call : calls)
            if (call.what == QLatin1String("apply"))
                out.append(call.input);
        return out;
    }

private:
    QCoro::Task<void> held()
    {
        if (!gate)
            co_return;
        const Completion<bool> waiting = *gate;
        co_await waiting.wait();
    }
    bool write(const QString &messageId, const std::function<void(ChatPayload &)> &mutate)
    {
        for (ChatMessage &stored : messageList) {
            if (stored.id != messageId)
                continue;
            if (!CardStateRules::awaitsUser(stored) || running.contains(messageId))
                return false;
            std::optional<ChatPayload> payload = ProposalPayloadKinds::decode(stored);
            if (!payload)
                return false;
            mutate(*payload);
            const std::optional<QByteArray> bytes = ProposalPayloadKinds::encode(*payload);
            if (!bytes)
                return false;
            stored.payload = *bytes;
            Q_EMIT threadMessagesChanged(stored.sessionId);
            return true;
        }
        return false;
    }
};

} // namespace quillstead::test
