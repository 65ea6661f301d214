#include "app/Main/Thread/ChatCardActions.h"

#include "app/Chat/ChatProposals.h"
#include "app/Chat/ChatViewModel.h"

namespace quillstead {

namespace {

// A view model gone while a card waited answers failed, as its apply of a message that is gone.
QCoro::Task<ProposalStatus> applyScheduleThrough(QPointer<ChatViewModel> vm, QString messageId, MessageKind kind)
{
    if (!vm)
        co_return ProposalStatus::failed;
    ChatProposals &proposals = vm->proposals();
    switch (kind) {
    case MessageKind::calendarProposal:
        co_return co_await proposals.applyCalendarProposal(messageId, ProposalApproval::user);
    case MessageKind::reminderProposal:
        co_return co_await proposals.applyReminderProposal(messageId, ProposalApproval::user);
    default:
        break;
    }
    co_return co_await proposals.applyCronProposal(messageId, ProposalApproval::user);
}

} // namespace

QCoro::Task<ProposalStatus> ChatCardActions::applyCalendarProposal(QString messageId)
{
    return applyScheduleThrough(m_vm, std::move(messageId), MessageKind::calendarProposal);
}

QCoro::Task<ProposalStatus> ChatCardActions::applyReminderProposal(QString messageId)
{
    return applyScheduleThrough(m_vm, std::move(messageId), MessageKind::reminderProposal);
}

QCoro::Task<ProposalStatus> ChatCardActions::applyCronProposal(QString messageId)
{
    return applyScheduleThrough(m_vm, std::move(messageId), MessageKind::cronProposal);
}

bool ChatCardActions::isSupersededCronCard(const QString &messageId) const
{
    return m_vm && m_vm->proposals().isSupersededCronCard(messageId);
}

void ChatCardActions::togglePersonalTaskComplete(const QString &messageId)
{
    if (m_vm)
        m_vm->proposals().togglePersonalTaskComplete(messageId);
}

} // namespace quillstead
