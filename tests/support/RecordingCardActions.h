#pragma once

// The thread cards' actions over an in-memory chat: every intent is recorded in order; payload
// updates follow the real rule (only a card still waiting, whose apply or send does not run);
// applies and sends answer at once, or when `gate` is completed when one is set. Header-only.

#include "app/Main/Thread/CardActions.h"
#include "core/Chat/Presentation/CardStateRules.h"
#include "core/Services/Async/Completion.h"

#include <QSet>

namespace quillstead::test {

class RecordingCardActions final : public CardActions
{
public:
    struct Call
    {
        // What was asked: "sendDraft", "applyEmail", "applySlack", "applyGmailModify", "reject", "pick",
        // "update", "editing", "editBegan", "select", "applyCalendar", "applyReminder", "applyCron",
        // "toggleTask", "decide" (flag: approved), "approveAll", "submitApproval", "applyHandoff",
        // "handoffEnded", "applyPurchase", "redeem", "applyVault" (flag: a key), "applyDrive", "applyLinear", "applySkill",
        // "applyConnect", "applyWrite".
        QString what;
        QString messageId;
        bool flag = false; // the override, the editing value, or whether the update was written
        qsizetype index = -1;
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
                Q_EMIT messagesChanged();
                return;
            }
        }
        messageList.append(message);
        Q_EMIT messagesChanged();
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
    QCoro::Task<ProposalStatus> applyEmailProposal(QString messageId, bool overrideUnverified) override
    {
        return recordApply(QStringLiteral("applyEmail"), std::move(messageId), overrideUnverified);
    }
    QCoro::Task<ProposalStatus> applySlackProposal(QString messageId) override
    {
        return recordApply(QStringLiteral("applySlack"), std::move(messageId));
    }
    QCoro::Task<ProposalStatus> applyGmailModifyProposal(QString messageId) override
    {
        return recordApply(QStringLiteral("applyGmailModify"), std::move(messageId));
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
    QCoro::Task<ProposalStatus> applyCalendarProposal(QString messageId) override
    {
        return recordApply(QStringLiteral("applyCalendar"), std::move(messageId));
    }
    QCoro::Task<ProposalStatus> applyReminderProposal(QString messageId) override
    {
        return recordApply(QStringLiteral("applyReminder"), std::move(messageId));
    }
    QCoro::Task<ProposalStatus> applyCronProposal(QString messageId) override
    {
        return recordApply(QStringLiteral("applyCron"), std::move(messageId));
    }
    bool isSupersededCronCard(const QString &messageId) const override { return superseded.contains(messageId); }
    void togglePersonalTaskComplete(const QString &messageId) override
    {
        calls.append({QStringLiteral("toggleTask"), messageId});
    }

    // The approval, hand-off, vault and purchase cards: edits, the hand-back's resume text and what a
    // vault save carried are recorded.
    QList<ApprovalEdits> approvalEdits;
    QList<std::optional<QString>> resumeTexts;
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
    QCoro::Task<ProposalStatus> applyBrowserHandoffProposal(QString messageId,
                                                            std::optional<QString> resumeText) override
    {
        resumeTexts.append(std::move(resumeText));
        return recordApply(QStringLiteral("applyHandoff"), std::move(messageId));
    }
    void markBrowserHandoffEnded(const QString &messageId) override
    {
        calls.append({QStringLiteral("handoffEnded"), messageId});
    }
    QCoro::Task<ProposalStatus> applyBrowserApprovalProposal(QString messageId) override
    {
        return recordApply(QStringLiteral("applyPurchase"), std::move(messageId));
    }
    QCoro::Task<std::optional<PurchaseRedeem::Result>> redeemPurchaseApproval(QString messageId) override
    {
        calls.append({QStringLiteral("redeem"), std::move(messageId)});
        co_await held();
        co_return std::optional<PurchaseRedeem::Result>(redeemAnswer);
    }
    struct VaultSave
    {
        QString username;
        QString password;
        std::optional<QString> totpSecret;
    };
    QList<VaultSave> vaultSaves;
    QCoro::Task<ProposalStatus> applyVaultRequestProposal(QString messageId, QString username, QString password,
                                                          std::optional<QString> totpSecret) override
    {
        vaultSaves.append({std::move(username), std::move(password), totpSecret});
        return recordApply(QStringLiteral("applyVault"), std::move(messageId), totpSecret.has_value());
    }
    QCoro::Task<ProposalStatus> applyDriveProposal(QString messageId) override
    {
        return recordApply(QStringLiteral("applyDrive"), std::move(messageId));
    }
    QCoro::Task<ProposalStatus> applyLinearIssueProposal(QString messageId) override
    {
        return recordApply(QStringLiteral("applyLinear"), std::move(messageId));
    }

    // What the skill saves and connections carried.
    struct SkillSave
    {
        QString name;
        QString description;
        QString instructions;
        QStringList triggers;
    };
    QList<SkillSave> skillSaves;
    QStringList connectSecrets;
    QCoro::Task<ProposalStatus> applySaveSkillProposal(QString messageId, QString name, QString description,
                                                       QString instructions, QStringList triggers) override
    {
        skillSaves.append({std::move(name), std::move(description), std::move(instructions), std::move(triggers)});
        return recordApply(QStringLiteral("applySkill"), std::move(messageId));
    }
    QCoro::Task<ProposalStatus> applyConnectIntegrationProposal(QString messageId, QString secret) override
    {
        connectSecrets.append(std::move(secret));
        return recordApply(QStringLiteral("applyConnect"), std::move(messageId));
    }
    QCoro::Task<ProposalStatus> applyIntegrationWriteProposal(QString messageId) override
    {
        return recordApply(QStringLiteral("applyWrite"), std::move(messageId));
    }

private:
    // Every apply: recorded, then answered with `applyAnswer` once the gate (if any) opens.
    QCoro::Task<ProposalStatus> recordApply(QString what, QString messageId, bool flag = false)
    {
        calls.append({std::move(what), std::move(messageId), flag});
        co_await held();
        co_return applyAnswer;
    }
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
            Q_EMIT messagesChanged();
            return true;
        }
        return false;
    }
};

} // namespace quillstead::test
