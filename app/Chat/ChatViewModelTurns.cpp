#include "app/Chat/ChatViewModel.h"

namespace quillstead {

std::optional<QString> ChatViewModel::send(bool userInitiated)
{
    Q_UNUSED(userInitiated);
    return std::nullopt;
}

std::optional<QString> ChatViewModel::sendTranscript(const QString &transcript)
{
    Q_UNUSED(transcript);
    return std::nullopt;
}

void ChatViewModel::askChiefOfStaff(const QString &request)
{
    Q_UNUSED(request);
}

void ChatViewModel::askOndiAbout(const ExternalTask &task)
{
    Q_UNUSED(task);
}

void ChatViewModel::fireVoiceProposalHandler(const QList<InsertedProposal> &proposals)
{
    Q_UNUSED(proposals);
}

void ChatViewModel::appendAndPersist(const ChatMessage &message)
{
    Q_UNUSED(message);
}

void ChatViewModel::trimInMemoryIfNeeded(const QString &threadId)
{
    Q_UNUSED(threadId);
}

void ChatViewModel::startTurn(const QString &threadId, const QStringList &batchIds, const QStringList &attachmentIds)
{
    Q_UNUSED(threadId);
    Q_UNUSED(batchIds);
    Q_UNUSED(attachmentIds);
}

void ChatViewModel::drainQueue(const QString &threadId, const QString &finishing)
{
    Q_UNUSED(threadId);
    Q_UNUSED(finishing);
}

QCoro::Task<void> ChatViewModel::runTurn(QPointer<ChatViewModel> self, QString threadId, QStringList attachmentIds,
                                         std::optional<QString> userMessageId, QStringList batchIds,
                                         CancellationToken token)
{
    if (self)
        co_await self->streamAssistantReply(threadId, attachmentIds, userMessageId, batchIds, token);
}

QCoro::Task<void> ChatViewModel::streamAssistantReply(QString threadId, QStringList attachmentIds,
                                                      std::optional<QString> userMessageId, QStringList batchIds,
                                                      CancellationToken token)
{
    Q_UNUSED(threadId);
    Q_UNUSED(attachmentIds);
    Q_UNUSED(userMessageId);
    Q_UNUSED(batchIds);
    Q_UNUSED(token);
    co_return;
}

void ChatViewModel::applyWorkStep(const QString &placeholderId, const std::optional<QJsonObject> &toolUse,
                                  const std::optional<QJsonObject> &toolResult)
{
    Q_UNUSED(placeholderId);
    Q_UNUSED(toolUse);
    Q_UNUSED(toolResult);
}

QCoro::Task<void> ChatViewModel::prefetchAttachmentsForHistory(QList<ChatMessage> history)
{
    Q_UNUSED(history);
    co_return;
}

std::optional<ChatStreamingClient::AttachmentBytes> ChatViewModel::attachmentBytesForStreaming(const QString &fileId) const
{
    Q_UNUSED(fileId);
    return std::nullopt;
}

} // namespace quillstead
