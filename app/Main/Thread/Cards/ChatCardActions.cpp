/*
 * Passes what the thread cards ask for on to the chat view model, mostly to its proposals, and
 * repeats two of its change signals as the cards' own. The view model may be destroyed first, so
 * calls test the QPointer and otherwise answer with an empty value, false, a failed status or
 * nothing done. Sending and applying run in free coroutines that hold their own copy of that
 * pointer.
 */
#include "app/Main/Thread/Cards/ChatCardActions.h"

#include "app/Chat/ChatProposals.h"
#include "app/Chat/ChatViewModel.h"

namespace quillstead {

namespace {

// A view model gone while a card waited answers as the operations do for a message that is gone.
QCoro::Task<std::optional<PluginDispatch::Result>> sendThrough(QPointer<ChatViewModel> vm, QString messageId,
                                                               bool overrideUnverified)
{
    // Tested right before the call; the pointer is not used again once the awaited send returns.
    if (!vm)
        co_return std::nullopt;
    co_return co_await vm->proposals().sendDraft(std::move(messageId), ProposalApproval::user, overrideUnverified);
}

QCoro::Task<ProposalStatus> applyThrough(QPointer<ChatViewModel> vm, QString messageId, CardApplyInput input)
{
    // There is no empty answer in ProposalStatus here, so a missing view model counts as a failed
    // apply.
    if (!vm)
        co_return ProposalStatus::failed;
    co_return co_await vm->proposals().apply(messageId, ProposalApproval::user, std::move(input));
}

} // namespace

ChatCardActions::ChatCardActions(ChatViewModel &vm, QObject *parent)
    : CardActions(parent)
    , m_vm(&vm)
{
    // Qt drops both connections when either object is destroyed.
    connect(&vm, &ChatViewModel::threadMessagesChanged, this, &CardActions::threadMessagesChanged);
    connect(&vm, &ChatViewModel::threadsChanged, this, &CardActions::threadsChanged);
}

QList<ChatSession> ChatCardActions::threads() const
{
    return m_vm ? m_vm->threads() : QList<ChatSession>{};
}

QList<ChatMessage> ChatCardActions::messages(const QString &threadId) const
{
    return m_vm ? m_vm->messages(threadId) : QList<ChatMessage>{};
}

std::optional<ChatMessage> ChatCardActions::message(const QString &messageId) const
{
    if (!m_vm)
        return std::nullopt;
    // The found message is copied, so a card never holds a pointer into the view model's own data
    // across a later change.
    const ChatMessage *found = m_vm->proposals().findMessage(messageId);
    return found ? std::optional<ChatMessage>(*found) : std::nullopt;
}

bool ChatCardActions::isApplyRunning(const QString &messageId) const
{
    return m_vm && m_vm->proposals().isApplyRunning(messageId);
}

bool ChatCardActions::isEditing(const QString &messageId) const
{
    return m_vm && m_vm->proposals().editingMessageIds().contains(messageId);
}

QCoro::Task<std::optional<PluginDispatch::Result>> ChatCardActions::sendDraft(QString messageId,
                                                                              bool overrideUnverified)
{
    // Not a coroutine itself: the task keeps the pointer, id and flag by value and does not refer
    // to this object while it waits.
    return sendThrough(m_vm, std::move(messageId), overrideUnverified);
}

QCoro::Task<ProposalStatus> ChatCardActions::apply(QString messageId, CardApplyInput input)
{
    return applyThrough(m_vm, std::move(messageId), std::move(input));
}

void ChatCardActions::rejectProposal(const QString &messageId)
{
    if (m_vm)
        m_vm->proposals().rejectProposal(messageId);
}

void ChatCardActions::pickReplyTarget(const QString &messageId, qsizetype index)
{
    if (m_vm)
        m_vm->proposals().pickReplyTarget(messageId, index);
}

bool ChatCardActions::updateProposalPayload(const QString &messageId, const std::function<void(ChatPayload &)> &mutate)
{
    // False also when the view model is gone, and then mutate is not run.
    return m_vm && m_vm->proposals().updateProposalPayload(messageId, mutate);
}

void ChatCardActions::setEditing(const QString &messageId, bool editing)
{
    if (m_vm)
        m_vm->proposals().setEditing(messageId, editing);
}

void ChatCardActions::proposalEditBegan()
{
    // The callback is optional, so it is tested before it is called.
    if (m_vm && m_vm->proposals().onProposalEditBegan)
        m_vm->proposals().onProposalEditBegan();
}

void ChatCardActions::selectThread(const QString &threadId)
{
    if (m_vm)
        m_vm->selectThread(threadId);
}

} // namespace quillstead
