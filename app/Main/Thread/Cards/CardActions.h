#pragma once

// What a thread card may ask of the chat: each intent is one call of a chat view model operation,
// and the reads a card needs (threads, a thread's messages, a message as it stands now, whether the
// message's apply or send runs). The binder implements it over the chat view model; tests use
// tests/support/RecordingCardActions.h. Main thread only.
//
// Cards never change a message themselves: they call here and redraw from the message the row
// hands them next.

#include "core/Actions/Plugins/PluginDispatch.h"
#include "core/Actions/Plugins/PurchasePlan.h"
#include "core/Chat/Model/ChatModels.h"
#include "core/Chat/Payloads/ApprovalRequestPayload.h"
#include "core/Chat/Payloads/CardApplyInput.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>

namespace quillstead {

class CardActions : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // --- reads
    virtual QList<ChatSession> threads() const = 0;
    virtual QList<ChatMessage> messages(const QString &threadId) const = 0;
    // The message as it stands now; none when it is gone.
    virtual std::optional<ChatMessage> message(const QString &messageId) const = 0;
    // The view model runs the message's apply or send (a rebuilt row or a put-back pending copy
    // cannot tell from the message alone).
    virtual bool isApplyRunning(const QString &messageId) const = 0;
    virtual bool isEditing(const QString &messageId) const = 0;

    // --- intents, the card's approval always being the user's
    virtual QCoro::Task<std::optional<PluginDispatch::Result>> sendDraft(QString messageId, bool overrideUnverified)
        = 0;
    // Applies the card by its stored kind, with what that kind asks beyond its payload (an e-mail's
    // override, a hand-off's sentence, a login, a key, a helper as edited); the card's final status.
    virtual QCoro::Task<ProposalStatus> apply(QString messageId, CardApplyInput input) = 0;
    virtual void rejectProposal(const QString &messageId) = 0;
    virtual void pickReplyTarget(const QString &messageId, qsizetype index) = 0;
    // False when nothing was written: the card no longer waits, or its apply or send runs.
    virtual bool updateProposalPayload(const QString &messageId, const std::function<void(ChatPayload &)> &mutate) = 0;
    virtual void setEditing(const QString &messageId, bool editing) = 0;
    // The user opened a card's editor (the coordinator hides the voice panel).
    virtual void proposalEditBegan() = 0;
    // Makes another thread current.
    virtual void selectThread(const QString &threadId) = 0;

    // --- the scheduled-job and task cards
    // A scheduled job a newer proposal replaced is never applied.
    virtual bool isSupersededCronCard(const QString &messageId) const = 0;
    virtual void togglePersonalTaskComplete(const QString &messageId) = 0;

    // --- the approval, hand-off, vault and purchase cards
    // Item id to field label to the typed text.
    using ApprovalEdits = QHash<QString, QHash<QString, QString>>;
    virtual void setApprovalDecision(const QString &messageId, const QString &itemId,
                                     ApprovalRequestPayload::Decision decision,
                                     const std::optional<QHash<QString, QString>> &edits)
        = 0;
    virtual void approveAllApprovalItems(const QString &messageId, const ApprovalEdits &edits) = 0;
    virtual void submitApprovalRequest(const QString &messageId, const ApprovalEdits &edits) = 0;
    // The server says the session is over.
    virtual void markBrowserHandoffEnded(const QString &messageId) = 0;
    virtual QCoro::Task<std::optional<PurchaseRedeem::Result>> redeemPurchaseApproval(QString messageId) = 0;

    // The typed form of updateProposalPayload: the mutation runs only on a payload of type P.
    template <typename P>
    bool updatePayload(const QString &messageId, const std::function<void(P &)> &mutate)
    {
        return updateProposalPayload(messageId, [&mutate](ChatPayload &payload) {
            if (P *typed = std::get_if<P>(&payload))
                mutate(*typed);
        });
    }

Q_SIGNALS:
    // One of the thread's own or mirrored messages came, went or changed.
    void threadMessagesChanged(const QString &threadId);
    void threadsChanged();
    // A card asks for the integrations sheet on a provider (whose sign-in starts when `autoConnect`);
    // whoever owns the sheet answers, and reports its closing.
    void integrationsRequested(const QString &providerId, bool autoConnect);
    void integrationsSheetClosed();
};

} // namespace quillstead
