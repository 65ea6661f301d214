#include "app/Chat/ChatViewModel.h"

namespace quillstead {

void ChatViewModel::markTaskComplete(const QString &messageId)
{
    Q_UNUSED(messageId);
}

void ChatViewModel::reopenTask(const QString &messageId)
{
    Q_UNUSED(messageId);
}

void ChatViewModel::mutateTaskMeta(const QString &messageId,
                                   const std::function<void(std::optional<TaskMeta> &)> &mutate)
{
    Q_UNUSED(messageId);
    Q_UNUSED(mutate);
}

void ChatViewModel::updateCatchupDraft(const QString &messageId,
                                       const std::function<void(CatchupDraftPayload &)> &mutate)
{
    Q_UNUSED(messageId);
    Q_UNUSED(mutate);
}

void ChatViewModel::recordIMessageDismissed(const QString &handle)
{
    Q_UNUSED(handle);
}

QHash<QString, QDateTime> ChatViewModel::loadIMessageDismissed() const
{
    return {};
}

QString ChatViewModel::linearSendFailureCopy(const std::exception &error)
{
    Q_UNUSED(error);
    return {};
}

std::optional<QStringList> ChatViewModel::mirrorList(const std::optional<QString> &originatingThreadId,
                                                     const QString &canonicalThreadId)
{
    Q_UNUSED(originatingThreadId);
    Q_UNUSED(canonicalThreadId);
    return std::nullopt;
}

QString ChatViewModel::calendarEventsBody(const CalendarEventsViewPayload &payload)
{
    Q_UNUSED(payload);
    return {};
}

void ChatViewModel::setApprovalDecision(const QString &messageId, const QString &itemId,
                                        ApprovalRequestPayload::Decision decision,
                                        const std::optional<QHash<QString, QString>> &edits)
{
    Q_UNUSED(messageId);
    Q_UNUSED(itemId);
    Q_UNUSED(decision);
    Q_UNUSED(edits);
}

void ChatViewModel::approveAllApprovalItems(const QString &messageId, const ApprovalEdits &edits)
{
    Q_UNUSED(messageId);
    Q_UNUSED(edits);
}

void ChatViewModel::mutateApproval(const QString &messageId,
                                   const std::function<void(ApprovalRequestPayload &)> &change)
{
    Q_UNUSED(messageId);
    Q_UNUSED(change);
}

ApprovalRequestPayload ChatViewModel::merging(ApprovalRequestPayload payload, const ApprovalEdits &edits)
{
    Q_UNUSED(edits);
    return payload;
}

QString ChatViewModel::compactResponseBody(const QString &text)
{
    return text;
}

} // namespace quillstead
