#include "app/Chat/TurnRunner.h"

#include "app/Chat/AssistantAttachmentExtractor.h"
#include "app/Chat/AttachmentStaging.h"
#include "app/Chat/ChatErrorCopy.h"
#include "app/Chat/ChatMessageAccess.h"
#include "app/Chat/ProjectContextPrompt.h"
#include "app/Chat/ThreadStore.h"
#include "app/Chat/TurnRunnerRun.h"
#include "app/Services/Diagnostics/SupportLinks.h"
#include "core/Chat/Model/RichComponents.h"
#include "core/Chat/Transport/TurnBodyPolicy.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Keychain/KeychainStore.h"

#include <QFile>

#include <algorithm>

namespace quillstead {

namespace {

const QString wakingBody = QStringLiteral("_Waking Ondi…_");
const QString wakingStatus = QStringLiteral("Waking Ondi…");

} // namespace

QCoro::Task<void> TurnRunner::streamReply(QString threadId, QStringList attachmentIds,
                                          std::optional<QString> userMessageId, QStringList batchIds,
                                          CancellationToken token)
{
    // The chat may go while the turn waits, and the runner with it; nothing is touched after that.
    QPointer<TurnRunner> alive(this);
    const auto run = std::make_shared<Run>(*this, threadId, userMessageId);
    ThreadStore &store = m_chat.store;

    if (!m_chat.streaming->isConfigured()) {
        // Without the tokens no instance is found: then the keyring is the cause, not the setup.
        KeychainStore &keychain = KeychainStore::shared();
        const bool keyringUnread = keychain.isLoading()
            && keychain.readState(QStringLiteral("access_token")).kind == KeychainStore::ReadState::Kind::unavailable;
        m_chat.messages.appendAndPersist(
            ChatMessage::assistant(threadId,
                                   keyringUnread ? ChatErrorCopy::signInLockedInKeyring()
                                                 : ChatErrorCopy::notSetUp(SupportLinks::supportEmail()),
                                   MessageKind::text, std::nullopt, MessageStatus::sent, std::nullopt));
        co_return;
    }
    if (token.isCancelled()) {
        qCInfo(Log::turnRecall, "streamAssistantReply: cancelled before start — no placeholder appended");
        co_return;
    }

    const ChatMessage placeholder(newChatId(), threadId, MessageRole::assistant, QString(), MessageStatus::sending,
                                  Clock::shared().now(), {}, std::nullopt, std::nullopt, MessageKind::text);
    run->placeholderId = placeholder.id;
    store.append(placeholder);
    run->placeholderHint = store.all().size() - 1;
    m_workSteps.insert(placeholder.id, WorkStepList(Clock::shared().now()));
    Q_EMIT workStepsChanged();
    if (userMessageId) {
        if (auto record = m_running.find(*userMessageId); record != m_running.end())
            record->placeholderId = placeholder.id;
    }

    const QList<ChatMessage> history = historyFor(threadId, placeholder.id, batchIds);
    // The thread's files go into the cache for the thread to show; the request names them by id and
    // sends none of their bytes, so the reply does not wait for a download.
    detach(m_chat.staging.prefetchAttachmentsForHistory(history), "prefetchAttachmentsForHistory");

    std::unique_ptr<ChatTurnEvents> events
        = m_chat.streaming->stream(threadId, history, attachmentIds, extraSystemMessages(threadId), token);
    const std::shared_ptr<ActionInterception> interceptor = m_chat.interception;

    while (true) {
        std::optional<ChatStreamEvent> event = events->takeReady();
        if (!event || event->kind != ChatStreamEvent::Kind::delta) {
            if (std::exchange(run->messagesUnannounced, false)) {
                store.announceStreamed();
                keepShown(*run);
            }
            if (std::exchange(run->liveStatusUnannounced, false))
                Q_EMIT liveStatusChanged();
        }
        std::exception_ptr thrown;
        if (!event) {
            try {
                event = co_await events->next();
            } catch (...) {
                thrown = std::current_exception();
            }
        }
        if (!alive)
            co_return;
        if (thrown) {
            handleThrownError(*run, thrown, token);
            co_return;
        }
        if (!event)
            co_return;
        if (token.isCancelled()) {
            m_chat.settleCancelled(run->placeholderId, run->userMessageId);
            co_return;
        }
        if (event->kind != ChatStreamEvent::Kind::done) {
            if (!handleStreamEvent(*run, *event))
                co_return;
            continue;
        }

        // done: the reply is taken from the accumulator, not from the event.
        if (event->cutOff) {
            failReply(*run, ChatErrorCopy::snag());
            co_return;
        }
        // Cut for size with nothing kept before the cut: no reply to show, only that it was too large.
        if (event->tooLong && run->accumulator.finalBody().trimmed().isEmpty()) {
            failReply(*run, ChatErrorCopy::tooLarge());
            co_return;
        }
        clearLiveStatus(run->placeholderId, false);
        run->tooLong = event->tooLong;
        if (store.locate(run->placeholderId, run->placeholderHint) < 0)
            continue;

        const QString rawBody = run->accumulator.finalBody();
        const AssistantAttachmentExtractor::Result extracted = AssistantAttachmentExtractor::extract(
            TurnBodyPolicy::interceptionInput(run->accumulator), m_chat.staging.attachments().cache());
        const ActionInterception::InterceptResult result
            = co_await interceptor->intercept(extracted.cleanedBody, threadId, m_chat.view, run->toolCalls.records(),
                                              ActionInterception::Phase::finishedReply);
        // A cancel that came during interception does not stop the reply: its cards already exist.
        if (!alive)
            co_return;
        if (!finishReply(*run, result, rawBody, extracted.attachmentIds))
            co_return;
    }
}

QList<ChatMessage> TurnRunner::historyFor(const QString &threadId, const QString &placeholderId,
                                          const QStringList &batchIds) const
{
    const QList<ChatMessage> &all = m_chat.store.all();
    // Counted first: growing the list would move every message taken so far, more than once.
    const auto inHistory = [&](const ChatMessage &message) {
        return message.sessionId == threadId && message.id != placeholderId && !m_queue.isQueued(message.id);
    };
    QList<ChatMessage> history;
    history.reserve(std::count_if(all.cbegin(), all.cend(), inHistory));
    for (const ChatMessage &message : all) {
        if (inHistory(message))
            history.append(message);
    }
    return TurnBatch::wireHistory(history, batchIds);
}

QStringList TurnRunner::extraSystemMessages(const QString &threadId) const
{
    const QList<ChatSession> &threads = m_chat.messages.threads();
    const auto thread = std::find_if(threads.cbegin(), threads.cend(),
                                     [&](const ChatSession &session) { return session.id == threadId; });
    if (thread == threads.cend() || !(thread->isAssistant() || thread->isProject()))
        return {};
    if (const std::optional<QString> line = ProjectContextPrompt::systemLine(threads, threadId, Clock::shared().now()))
        return {*line};
    return {};
}

// MARK: - the stream's events

bool TurnRunner::handleStreamEvent(Run &run, const ChatStreamEvent &event)
{
    switch (event.kind) {
    case ChatStreamEvent::Kind::delta:
        takeDelta(run, event.text);
        return true;
    case ChatStreamEvent::Kind::waking:
        if (const qsizetype i = m_chat.store.locate(run.placeholderId, run.placeholderHint);
            i >= 0 && m_chat.store.all()[i].body.isEmpty()) {
            ChatMessage waking = m_chat.store.all()[i];
            waking.body = wakingBody;
            m_chat.store.replaceAt(i, std::move(waking));
        }
        m_liveStatus.insert(run.placeholderId, wakingStatus);
        Q_EMIT liveStatusChanged();
        m_chat.wakeStatusChanged(true);
        run.waking = true;
        return true;
    case ChatStreamEvent::Kind::toolUse:
        applyWorkStep(run.placeholderId, event.block, std::nullopt);
        run.toolCalls.recordUse(event.block);
        return true;
    case ChatStreamEvent::Kind::toolResult: {
        applyWorkStep(run.placeholderId, std::nullopt, event.block);
        const QJsonValue content = event.block.value(QLatin1String("content"));
        run.resultFileIds.append(m_chat.interception->toolResultFileIds(
            content.isUndefined() ? std::nullopt : std::optional<QJsonValue>(content)));
        run.toolCalls.recordResult(event.block);
        return true;
    }
    case ChatStreamEvent::Kind::error:
        if (run.waking)
            m_chat.wakeStatusChanged(false);
        failReply(run, ChatErrorCopy::userFacing(event.text, SupportLinks::supportEmail()));
        return false;
    case ChatStreamEvent::Kind::done:
        break;
    }
    return true;
}

void TurnRunner::takeDelta(Run &run, const QString &text)
{
    // The accumulator shares its run with the views it hands out; they are let go before the run
    // grows, so the append never copies the run (no signal: both are set again below). Both places
    // are found again for each delta and kept by no one past it.
    const qsizetype i = m_chat.store.locate(run.placeholderId, run.placeholderHint);
    QString *body = nullptr;
    if (i >= 0) {
        body = &m_chat.store.streamedBody(i);
        body->clear();
    }
    // find() detaches a table an observer still holds a copy of, so that copy never sees the write;
    // a reply without a line leaves the table shared.
    const bool hasStatus = m_liveStatus.contains(run.placeholderId);
    const auto status = hasStatus ? m_liveStatus.find(run.placeholderId) : m_liveStatus.end();
    if (hasStatus)
        status->clear();

    run.accumulator.appendDelta(text);
    if (body)
        *body = run.accumulator.finalBody();

    if (const std::optional<QString> &line = run.accumulator.statusLine()) {
        if (hasStatus)
            *status = *line;
        else
            m_liveStatus.insert(run.placeholderId, *line);
        run.liveStatusUnannounced = true;
    } else if (hasStatus) {
        m_liveStatus.erase(status);
        run.liveStatusUnannounced = true;
    }
    if (run.waking) {
        m_chat.wakeStatusChanged(false);
        run.waking = false;
    }
    if (i >= 0)
        run.messagesUnannounced = true;
}

void TurnRunner::keepShown(Run &run)
{
    const qsizetype i = m_chat.store.locate(run.placeholderId, run.placeholderHint);
    if (i < 0)
        return;
    ChatMessage shown = m_chat.store.all()[i];
    // A text of its own: one shared with the accumulator's run would make its next delta copy the run
    // whole while the write waits.
    shown.body = QString(shown.body.constData(), shown.body.size());
    m_chat.messages.saveMessageLocally(shown);
}

// MARK: - how a reply settles

void TurnRunner::handleThrownError(Run &run, const std::exception_ptr &thrown, const CancellationToken &token)
{
    if (token.isCancelled()) {
        m_chat.settleCancelled(run.placeholderId, run.userMessageId);
        return;
    }
    clearLiveStatus(run.placeholderId, true);
    const qsizetype i = m_chat.store.locate(run.placeholderId, run.placeholderHint);
    if (i < 0)
        return;
    ChatMessage message = m_chat.store.all()[i];
    message.status = MessageStatus::failed;
    if (message.body.isEmpty() || message.body == wakingBody) {
        try {
            std::rethrow_exception(thrown);
        } catch (const std::exception &error) {
            message.body = ChatErrorCopy::thrownError(error, SupportLinks::supportEmail());
        } catch (...) {
            message.body = ChatErrorCopy::thrownError(std::exception(), SupportLinks::supportEmail());
        }
    }
    message.body = m_chat.interception->finalize(message.body);
    m_chat.store.replaceAt(i, message);
    m_chat.messages.saveMessageLocally(message);
}

void TurnRunner::failReply(Run &run, const QString &notice)
{
    clearLiveStatus(run.placeholderId, true);
    const qsizetype i = m_chat.store.locate(run.placeholderId, run.placeholderHint);
    if (i < 0)
        return;
    ChatMessage message = m_chat.store.all()[i];
    const QString streamed = m_chat.interception->finalize(run.accumulator.finalBody());
    message.body = (streamed.isEmpty() ? QString() : streamed + QStringLiteral("\n\n")) + notice;
    message.status = MessageStatus::failed;
    m_chat.store.replaceAt(i, message);
    m_chat.messages.saveMessageLocally(message);
}

bool TurnRunner::finishReply(Run &run, const ActionInterception::InterceptResult &result, const QString &rawBody,
                             const QStringList &extractedIds)
{
    // The failure lines the actions left in the reply, never their error codes: a line that an
    // earlier run held would otherwise be lost with that run.
    QStringList failedActionErrors;
    for (const ActionInterception::ActionLog &action : result.actions) {
        if (!action.success && !action.resultLine.isEmpty())
            failedActionErrors.append(action.resultLine);
    }
    const QString visible = TurnBodyPolicy::visibleBody(result.rewrittenBody, failedActionErrors);

    // Interception may have moved or removed the placeholder: the reply goes to it, found again by
    // id, or nowhere.
    const qsizetype i = m_chat.store.locate(run.placeholderId, run.placeholderHint);
    if (i < 0) {
        m_chat.handOverProposals(result.proposals);
        return true;
    }
    ChatMessage message = m_chat.store.all()[i];
    message.body = m_chat.interception->finalize(visible);

    if (const std::optional<QString> token = ChatErrorCopy::token(message.body)) {
        message.body = ChatErrorCopy::userFacing(*token, SupportLinks::supportEmail());
        message.status = MessageStatus::failed;
        m_chat.store.replaceAt(i, message);
        m_chat.messages.saveMessageLocally(message);
        return false;
    }

    QStringList attachmentIds = message.attachmentIds;
    appendOnce(attachmentIds, extractedIds);
    appendOnce(attachmentIds, run.resultFileIds);
    const QSet<QString> shownInComponents
        = RichComponentsParser::referencedImageFileIds(RichComponentsParser::parse(message.body).components);
    attachmentIds.removeIf([&](const QString &id) { return shownInComponents.contains(id); });
    message.attachmentIds = attachmentIds;
    if (!result.driveFiles.isEmpty())
        message.driveFiles = message.driveFiles.value_or(QList<DriveFileRef>()) + result.driveFiles;
    if (result.usedSkill)
        message.usedSkill = result.usedSkill;
    message.status = MessageStatus::sent;

    const bool hasDriveFiles = message.driveFiles && !message.driveFiles->isEmpty();
    if (m_chat.interception->shouldSuppressSilencedTurn(rawBody, message.body, !result.proposals.isEmpty(),
                                                        !message.attachmentIds.isEmpty(), hasDriveFiles)) {
        // What streamed of it was kept as it showed: it goes from the disk too.
        m_chat.drop(message.sessionId, {run.placeholderId});
        return false;
    }

    if (run.tooLong)
        message.body += (message.body.isEmpty() ? QString() : QStringLiteral("\n\n")) + ChatErrorCopy::tooLong();
    // Nothing to show is no answer: an empty bubble would pass for one.
    const bool showsMore = !result.proposals.isEmpty() || !result.drafts.isEmpty() || !result.draftedLinks.isEmpty()
        || !result.actions.isEmpty() || !message.attachmentIds.isEmpty() || hasDriveFiles;
    if (message.body.trimmed().isEmpty() && !showsMore) {
        qCWarning(Log::chat, "finishReply: the turn ended with no text, card or file — failed as empty");
        message.body = ChatErrorCopy::emptyReply();
        message.status = MessageStatus::failed;
        m_chat.store.replaceAt(i, message);
        m_chat.messages.saveMessageLocally(message);
        return false;
    }
    m_chat.store.replaceAt(i, message);
    m_chat.messages.saveMessageLocally(message);
    m_chat.messages.uploadMessageDetached(message);
    m_chat.handOverProposals(result.proposals);
    return true;
}

} // namespace quillstead
