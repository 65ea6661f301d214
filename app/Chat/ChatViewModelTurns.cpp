/*
 * Sends messages and streams the replies, one turn at a time per thread. send stores the message,
 * then starts a turn or queues it behind the turn that owns the thread in m_turnQueue.
 * streamAssistantReply adds an empty placeholder, feeds stream events into it and settles it as
 * sent, failed or cancelled. TurnRun's destructor calls endTurn on each way out, which drains the
 * queue into the next batch. The last message id of a batch is both its owner in the queue and its
 * key in m_inFlightTurns, and the two must agree.
 */
#include "app/Chat/ChatViewModel.h"

#include "app/Chat/AssistantAttachmentExtractor.h"
#include "app/Chat/AttachmentCache.h"
#include "app/Chat/AttachmentStaging.h"
#include "app/Chat/ChatErrorCopy.h"
#include "app/Chat/ChatProposals.h"
#include "app/Chat/ChatStore.h"
#include "app/Chat/ComposerState.h"
#include "app/Chat/ProjectContextPrompt.h"
#include "app/Services/Diagnostics/PerfTrace.h"
#include "app/Services/Diagnostics/SupportLinks.h"
#include "app/Services/Tasks/ExternalTasksStore.h"
#include "core/Chat/Model/RichComponents.h"
#include "core/Chat/Store/SyncMerge.h"
#include "core/Chat/Transport/StreamRunAccumulator.h"
#include "core/Chat/Transport/TurnBodyPolicy.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Async/Completion.h"
#include "core/Services/Diagnostics/Analytics.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Keychain/KeychainStore.h"
#include "core/Services/Tasks/ExternalTasksCopy.h"
#include "ui/HelperPlaceholders.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <algorithm>

namespace quillstead {

namespace {

// Trimming starts above the higher number and cuts down to the lower one, so it does not run for
// each new message. A thread that reaches 401 goes down to 200 and is trimmed again only after 201
// more.
constexpr qsizetype inMemoryCapTrigger = 400;
constexpr qsizetype inMemoryCapKeep = 200;
// handleThrownError compares a body with this text to tell that no real reply has arrived, so both
// places must use the same constant.
const QString wakingBody = QStringLiteral("_Waking Ondi…_");
const QString wakingStatus = QStringLiteral("Waking Ondi…");

// Keeps the order of first appearance and also drops repeats within more: {a} with {b, a, b} gives
// {a, b}.
void appendOnce(QStringList &ids, const QStringList &more)
{
    for (const QString &id : more) {
        if (!ids.contains(id))
            ids.append(id);
    }
}

} // namespace

AttachmentCache ChatViewModel::attachmentCache() const
{
    return m_staging->attachments().cache();
}

std::optional<QString> ChatViewModel::projectContextLine(const QString &threadId) const
{
    return ProjectContextPrompt::systemLine(m_threads, threadId, Clock::shared().now());
}

// MARK: - sending

std::optional<QString> ChatViewModel::send(bool userInitiated)
{
    const std::optional<QString> id = send(m_composer->text(), stagedAttachments(), userInitiated);
    // No id means nothing was sent, so the draft and the staged files are kept.
    if (id) {
        m_composer->setText(QString());
        setStagedAttachments({});
    }
    return id;
}

std::optional<QString> ChatViewModel::send(const QString &text, const QList<ChatAttachment> &attachments,
                                           bool userInitiated)
{
    const QString body = text.trimmed();
    // Attachments alone are enough; the message then has an empty body.
    if (body.isEmpty() && attachments.isEmpty())
        return std::nullopt;

    const QString threadId = m_currentThreadId;
    QStringList attachmentIds;
    for (const ChatAttachment &attachment : attachments)
        attachmentIds.append(attachment.id);
    const ChatMessage message = ChatMessage::user(threadId, body, attachmentIds);
    appendAndPersist(message);

    if (userInitiated)
        maybeClassifyForProjectRouting(body, threadId, message.id);

    // The queue is changed as a copy and set back whole, so half-made changes are not seen.
    TurnQueue queue = m_turnQueue;
    // The thread already has a running turn. The message waits, and drainQueue picks it up when
    // that turn ends.
    if (queue.owners.contains(threadId)) {
        queue.enqueue(message.id, threadId);
        setTurnQueue(std::move(queue));
        return message.id;
    }
    // The owner is set before the turn starts, because drainQueue acts only for the turn it finds
    // registered as owner.
    queue.owners.insert(threadId, message.id);
    setTurnQueue(std::move(queue));
    startTurn(threadId, {message.id}, attachmentIds);
    return message.id;
}

std::optional<QString> ChatViewModel::sendTranscript(const QString &transcript)
{
    const QString text = transcript.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const std::optional<QString> id = send(text, {}, true);
    if (!id)
        return std::nullopt;
    // A queued voice message has no reply of its own yet. The displaced handler is saved first,
    // because firing clears both members.
    if (m_turnQueue.isQueued(*id)) {
        // No reply comes now: this voice turn hears nothing, and the turn still running gets back
        // the handler that waited for it.
        VoiceProposalHandler displaced = displacedVoiceProposalHandler;
        fireVoiceProposalHandler({});
        pendingVoiceProposalHandler = std::move(displaced);
    }
    return id;
}

void ChatViewModel::askChiefOfStaff(const QString &request)
{
    const QString text = request.trimmed();
    if (text.isEmpty())
        return;
    selectThread(ChatSession::assistantId);
    send(HelperPrompts::helperBuildInstruction(text), {}, false);
}

void ChatViewModel::askOndiAbout(const ExternalTask &task)
{
    // Nothing is sent here; the text waits in the composer for the user.
    selectThread(ChatSession::assistantId);
    m_composer->setText(ExternalTaskDiscuss::seed(task, ExternalTasksStore::providerName(task.provider)));
    Analytics::shared().capture(QStringLiteral("external_task_ask_ondi"),
                                {{QStringLiteral("provider"), task.provider}});
}

void ChatViewModel::resumeInThread(const std::optional<QString> &threadId, const QString &text)
{
    // When the thread is unset or gone, the text goes to the thread now open.
    if (threadId && threadIndex(*threadId) >= 0)
        selectThread(*threadId);
    send(text, {}, false);
}

void ChatViewModel::appendAndPersist(const ChatMessage &message)
{
    m_threadStore.append(message);
    saveMessageLocally(message);

    // Stamps the thread with the present time and sorts it into place. If the thread is not in the
    // list, the message is still saved and uploaded.
    if (const qsizetype i = threadIndex(message.sessionId); i >= 0) {
        ChatSession thread = m_threads[i];
        thread.updatedAt = Clock::shared().now();
        QList<ChatSession> threads = m_threads;
        threads[i] = thread;
        // After this the index may point at another thread, so the lines below use the local copy.
        setThreads(SyncMerge::ordered(threads));
        saveThreadLocally(thread);
        uploadThreadDetached(thread);
    }
    uploadMessageDetached(message);
    trimInMemoryIfNeeded(message.sessionId);
}

// Drops the oldest rows of one thread from the list in memory; the local store is not touched.
void ChatViewModel::trimInMemoryIfNeeded(const QString &threadId)
{
    // Pointers into the store's list, which must not change before setMessages below. After that
    // call they are no longer valid.
    QList<const ChatMessage *> ofThread;
    for (const ChatMessage &message : m_threadStore.all()) {
        if (message.sessionId == threadId)
            ofThread.append(&message);
    }
    if (ofThread.size() <= inMemoryCapTrigger)
        return;
    std::stable_sort(ofThread.begin(), ofThread.end(),
                     [](const ChatMessage *a, const ChatMessage *b) { return a->createdAt > b->createdAt; });
    QSet<QString> keep;
    // The early return above guarantees more than enough entries for this loop.
    for (qsizetype i = 0; i < inMemoryCapKeep; ++i)
        keep.insert(ofThread[i]->id);
    QList<ChatMessage> trimmed;
    // With 1000 messages in all and 401 in this thread, 201 go and room for 799 is reserved.
    trimmed.reserve(m_threadStore.all().size() - (ofThread.size() - inMemoryCapKeep));
    // Walks the store in its own order, so the remaining rows keep their places and other threads
    // lose nothing.
    for (const ChatMessage &message : m_threadStore.all()) {
        if (message.sessionId != threadId || keep.contains(message.id))
            trimmed.append(message);
    }
    setMessages(std::move(trimmed));
}

// MARK: - the turn queue

void ChatViewModel::startTurn(const QString &threadId, const QStringList &batchIds, const QStringList &attachmentIds)
{
    // last() below needs at least one id.
    if (batchIds.isEmpty())
        return;
    // For a batch of a, b and c the key is c, the same id that drainQueue registers as owner.
    const QString key = batchIds.last();
    CancellationSource task;
    // Entered before the coroutine runs, which later writes the placeholder's id into this record.
    // It holds the source of the token that the coroutine gets, so the turn can be cancelled
    // through it.
    m_inFlightTurns.insert(key, InFlightTurn{threadId, batchIds, std::nullopt, task});
    detach(runTurn(QPointer<ChatViewModel>(this), threadId, attachmentIds, key, batchIds, task.token()),
           "ChatViewModel.turn");
}

// Ends the owner's hold on the thread and answers everything that waited as one batch. If b with
// file 1 and c with files 1 and 2 waited behind a, the next turn answers b and c, is owned by c
// and carries files 1 and 2.
void ChatViewModel::drainQueue(const QString &threadId, const QString &finishing)
{
    TurnQueue queue = m_turnQueue;
    const auto owner = queue.owners.constFind(threadId);
    // Only the registered owner may drain. A turn that was stopped and replaced finds another
    // owner here and leaves the new turn alone.
    if (owner == queue.owners.cend() || *owner != finishing)
        return;
    queue.owners.erase(owner);
    const QStringList taken = queue.queued.take(threadId);
    setTurnQueue(queue);

    QStringList kept;
    QStringList attachmentIds;
    for (const QString &id : taken) {
        // A message deleted while it waited is no longer found and drops out of the batch.
        if (const ChatMessage *message = findMessage(id)) {
            kept.append(id);
            appendOnce(attachmentIds, message->attachmentIds);
        }
    }
    // Reads the member again, not the local copy, so a turn that took the thread in the meantime
    // is left alone. With nothing to answer, the thread stays without an owner and the next send
    // starts at once.
    if (kept.isEmpty() || m_turnQueue.owners.contains(threadId))
        return;
    queue = m_turnQueue;
    queue.owners.insert(threadId, kept.last());
    setTurnQueue(std::move(queue));
    startTurn(threadId, kept, attachmentIds);
}

// MARK: - streaming a reply

// One running turn. It ends itself when the coroutine holding it leaves, by whatever exit (a
// co_return, a throw, the view model gone), so the thread's queue always moves on.
struct ChatViewModel::TurnRun
{
    TurnRun(ChatViewModel &chat, QString threadId, std::optional<QString> userMessageId)
        : chat(&chat)
        , threadId(std::move(threadId))
        , userMessageId(std::move(userMessageId))
    {
    }
    // A copy would end the same turn a second time.
    TurnRun(const TurnRun &) = delete;
    TurnRun &operator=(const TurnRun &) = delete;
    ~TurnRun();

    QPointer<ChatViewModel> chat; // null once the view model is gone: then nothing is left to end
    QString threadId;
    std::optional<QString> userMessageId;
    QString placeholderId;
    qsizetype placeholderHint = -1; // where the placeholder stood last; checked before use
    // Collects the deltas; the reply's text is read from here and not from the placeholder.
    StreamRunAccumulator accumulator;
    // The tool calls and their results, handed to the interceptor when the reply is complete.
    ToolTurnCapture toolCalls;
    // Files named by tool results, which finishReply adds to the reply's attachments.
    QStringList resultFileIds;
    // Set by a waking event and cleared by the next delta, so the end of waking is reported once
    // and not per delta.
    bool waking = false;
    bool tooLong = false; // the reply passed the stream's limit: what was kept is shown as cut
    // Deltas that changed the placeholder, or its live status, since messagesChanged or
    // liveStatusChanged last went out; announced once before the turn yields to the event loop or
    // handles any other event. Each announcement redraws the thread, so never one per delta.
    bool messagesUnannounced = false;
    bool liveStatusUnannounced = false;
    // The placeholder's live status entry (null: none) as found at liveStatusLayout; found again
    // once the table changed shape or became shared.
    QString *liveStatus = nullptr;
    std::optional<quint64> liveStatusLayout;
};

QCoro::Task<void> ChatViewModel::runTurn(QPointer<ChatViewModel> self, QString threadId, QStringList attachmentIds,
                                         std::optional<QString> userMessageId, QStringList batchIds,
                                         CancellationToken token)
{
    // A turn starts on a later turn of the event loop, never inside the send that made it.
    const Completion<bool> laterTurn;
    QTimer::singleShot(0, [laterTurn] { laterTurn.complete(true); });
    co_await laterTurn.wait();
    // The view model may have gone before the timer fired.
    if (self)
        co_await self->streamAssistantReply(threadId, attachmentIds, userMessageId, batchIds, token);
}

// Keeps the found entry between deltas to avoid a lookup for each. This holds only as long as
// every insert into or removal from m_liveStatus raises m_liveStatusLayout; otherwise the kept
// pointer could point at freed memory.
QString *ChatViewModel::liveStatusEntry(TurnRun &run)
{
    // A copy an observer still holds would see a write through the kept pointer: find() detaches.
    const bool kept = run.liveStatusLayout == m_liveStatusLayout && (!run.liveStatus || m_liveStatus.isDetached());
    // A kept null is valid too: with an unchanged layout, no entry can have appeared since.
    if (!kept) {
        const auto found = m_liveStatus.find(run.placeholderId);
        run.liveStatus = found == m_liveStatus.end() ? nullptr : &*found;
        run.liveStatusLayout = m_liveStatusLayout;
    }
    return run.liveStatus;
}

qsizetype ChatViewModel::locateMessage(const QString &messageId, qsizetype &hint) const
{
    return m_threadStore.locate(messageId, hint);
}

ChatViewModel::TurnRun::~TurnRun()
{
    if (!chat)
        return;
    // A destructor may be reached by a throw already under way: nothing more may leave it.
    try {
        chat->endTurn(*this);
    } catch (const std::exception &error) {
        qCWarning(Log::turnRecall, "TurnRun: ending the turn failed — %s", error.what());
    } catch (...) {
        qCWarning(Log::turnRecall, "TurnRun: ending the turn failed — unknown exception");
    }
}

void ChatViewModel::endTurn(TurnRun &run)
{
    // A turn that ended without settling its reply (interception threw) shows it failed, never as
    // still coming.
    if (!run.placeholderId.isEmpty()) {
        const qsizetype i = locateMessage(run.placeholderId, run.placeholderHint);
        // Replies already settled have another status and are left as they are.
        if (i >= 0 && m_threadStore.all()[i].status == MessageStatus::sending)
            failReply(run, ChatErrorCopy::snag());
    }
    // A handler that got its proposals in finishReply is cleared by now, so this reaches only one
    // that is still waiting and tells it that nothing came.
    fireVoiceProposalHandler({});
    if (!run.userMessageId)
        return;
    // Removed before draining, since draining may start the next turn at once.
    m_inFlightTurns.remove(*run.userMessageId);
    drainQueue(run.threadId, *run.userMessageId);
}

QCoro::Task<void> ChatViewModel::streamAssistantReply(QString threadId, QStringList attachmentIds,
                                                      std::optional<QString> userMessageId, QStringList batchIds,
                                                      CancellationToken token)
{
    // The view model may go while the turn waits; nothing of it is touched after that.
    QPointer<ChatViewModel> alive(this);
    // Made before the first possible exit, so even a turn that stops at the checks below hands the
    // thread on to the waiting messages.
    const auto run = std::make_shared<TurnRun>(*this, threadId, userMessageId);

    if (!m_streaming->isConfigured()) {
        // Without the tokens no instance is found: then the keyring is the cause, not the setup.
        KeychainStore &keychain = KeychainStore::shared();
        // Both conditions are needed: an access token that can't be read while the keychain is
        // still loading points to a locked keyring, and anything else to a setup that is not
        // complete.
        const bool keyringUnread = keychain.isLoading()
            && keychain.readState(QStringLiteral("access_token")).kind == KeychainStore::ReadState::Kind::unavailable;
        appendAndPersist(ChatMessage::assistant(threadId,
                                                keyringUnread ? ChatErrorCopy::signInLockedInKeyring()
                                                              : ChatErrorCopy::notSetUp(SupportLinks::supportEmail()),
                                                MessageKind::text, std::nullopt, MessageStatus::sent, std::nullopt));
        co_return;
    }
    // No placeholder exists yet, so endTurn skips the reply and only moves the queue on.
    if (token.isCancelled()) {
        qCInfo(Log::turnRecall, "streamAssistantReply: cancelled before start — no placeholder appended");
        co_return;
    }

    // Stays in the thread store while it streams; the settled reply is what gets saved locally.
    const ChatMessage placeholder(newChatId(), threadId, MessageRole::assistant, QString(), MessageStatus::sending,
                                  Clock::shared().now(), {}, std::nullopt, std::nullopt, MessageKind::text);
    run->placeholderId = placeholder.id;
    m_threadStore.append(placeholder);
    run->placeholderHint = m_threadStore.all().size() - 1;
    // applyWorkStep ignores a placeholder without an entry, so this has to exist before the first
    // tool event.
    m_workSteps.insert(placeholder.id, WorkStepList(Clock::shared().now()));
    Q_EMIT workStepsChanged();
    if (userMessageId) {
        // Whoever stops the turn finds the reply row through this id.
        if (auto record = m_inFlightTurns.find(*userMessageId); record != m_inFlightTurns.end())
            record->placeholderId = placeholder.id;
    }

    // Counted first: growing the list would move every message taken so far, more than once.
    const auto inHistory = [&](const ChatMessage &message) {
        // Leaves out the empty placeholder and the messages still waiting, which are answered in a
        // later turn.
        return message.sessionId == threadId && message.id != placeholder.id && !m_turnQueue.isQueued(message.id);
    };
    QList<ChatMessage> history;
    history.reserve(std::count_if(m_threadStore.all().cbegin(), m_threadStore.all().cend(), inHistory));
    for (const ChatMessage &message : m_threadStore.all()) {
        if (inHistory(message))
            history.append(message);
    }
    history = TurnBatch::wireHistory(history, batchIds);

    // The thread's files go into the cache for the thread to show; the request names them by id and
    // sends none of their bytes, so the reply does not wait for a download.
    detach(m_staging->prefetchAttachmentsForHistory(history), "prefetchAttachmentsForHistory");

    QStringList extraSystemMessages;
    // Only the assistant thread and projects get the context line; other threads send none.
    if (const qsizetype i = threadIndex(threadId); i >= 0 && (m_threads[i].isAssistant() || m_threads[i].isProject())) {
        if (const std::optional<QString> line = projectContextLine(threadId))
            extraSystemMessages.append(*line);
    }

    // Holds the view model weakly, because the client may ask for bytes after it has gone.
    const auto resolver = [weak = QPointer<ChatViewModel>(this)](
                              const QString &fileId) -> std::optional<ChatStreamingClient::AttachmentBytes> {
        if (!weak)
            return std::nullopt;
        return weak->attachmentBytesForStreaming(fileId);
    };
    std::unique_ptr<ChatTurnEvents> events
        = m_streaming->stream(threadId, history, attachmentIds, resolver, extraSystemMessages, token);
    // An own reference keeps the interceptor alive while the coroutine waits for it, even if the
    // view model goes.
    const std::shared_ptr<ActionInterception> interceptor = m_actionInterceptor;

    while (true) {
        // Takes events that are already there without waiting. If five deltas are ready, the body
        // changes five times and the announcement below goes out once, before the wait that
        // follows.
        std::optional<ChatStreamEvent> event = events->takeReady();
        if (!event || event->kind != ChatStreamEvent::Kind::delta) {
            if (std::exchange(run->messagesUnannounced, false))
                m_threadStore.announceStreamed();
            if (std::exchange(run->liveStatusUnannounced, false))
                Q_EMIT liveStatusChanged();
        }
        std::exception_ptr thrown;
        if (!event) {
            try {
                event = co_await events->next();
            } catch (...) {
                // Kept and handled below, because handling it touches the view model, which must
                // first be known to exist.
                thrown = std::current_exception();
            }
        }
        if (!alive)
            co_return;
        if (thrown) {
            handleThrownError(*run, thrown, token);
            co_return;
        }
        // The stream has ended. If no done event settled the reply, endTurn finds it still sending
        // and marks it failed.
        if (!event)
            co_return;
        // An event that arrives after the cancel is dropped unread.
        if (token.isCancelled()) {
            settleCancelledPlaceholder(run->placeholderId, run->userMessageId);
            co_return;
        }
        if (event->kind != ChatStreamEvent::Kind::done) {
            // False means the reply is settled and the rest of the stream is not wanted.
            if (!handleStreamEvent(*run, *event))
                co_return;
            continue;
        }

        // done: the reply is taken from the accumulator, not from the event.
        if (event->cutOff) {
            failReply(*run, ChatErrorCopy::snag());
            co_return;
        }
        clearLiveStatus(run->placeholderId, false);
        run->tooLong = event->tooLong;
        // With the placeholder gone there is no reply to finish, so its actions are not run
        // either.
        if (locateMessage(run->placeholderId, run->placeholderHint) < 0)
            continue;

        // The text before extraction and interception, which the silence check in finishReply
        // needs beside the final body.
        const QString rawBody = run->accumulator.finalBody();
        const AssistantAttachmentExtractor::Result extracted = AssistantAttachmentExtractor::extract(
            TurnBodyPolicy::interceptionInput(run->accumulator), attachmentCache());
        const ActionInterception::InterceptResult result
            = co_await interceptor->intercept(extracted.cleanedBody, threadId, QPointer<ChatViewModel>(this),
                                              run->toolCalls.records(), ActionInterception::Phase::finishedReply);
        // A cancel that came during interception does not stop the reply: its cards already exist.
        if (!alive)
            co_return;
        if (!finishReply(*run, result, rawBody, extracted.attachmentIds))
            co_return;
    }
}

bool ChatViewModel::handleStreamEvent(TurnRun &run, const ChatStreamEvent &event)
{
    switch (event.kind) {
    case ChatStreamEvent::Kind::delta: {
        // The accumulator shares its run with the views it hands out; they are let go before the
        // run grows, so the append never copies the run (no signal: both are set again below).
        const qsizetype i = locateMessage(run.placeholderId, run.placeholderHint);
        QString *body = nullptr;
        // A removed placeholder does not stop the stream; the accumulator goes on collecting
        // without a row to show it.
        if (i >= 0) {
            body = &m_threadStore.streamedBody(i);
            body->clear();
        }
        QString *status = liveStatusEntry(run);
        if (status)
            status->clear();

        run.accumulator.appendDelta(event.text);
        // Sets the whole text and does not append, so the waking text disappears with the first
        // delta.
        if (body)
            *body = run.accumulator.finalBody();

        if (const std::optional<QString> &line = run.accumulator.statusLine()) {
            if (status) {
                *status = *line;
            } else {
                // An insert can move the table's entries, so the pointer is taken from the insert
                // itself, and the raised number makes other running turns look theirs up again.
                run.liveStatus = &*m_liveStatus.insert(run.placeholderId, *line);
                run.liveStatusLayout = ++m_liveStatusLayout;
            }
            run.liveStatusUnannounced = true;
        } else if (status) {
            m_liveStatus.remove(run.placeholderId);
            // Null with the new layout number means known to have no entry, which saves the next
            // delta a lookup.
            run.liveStatus = nullptr;
            run.liveStatusLayout = ++m_liveStatusLayout;
            run.liveStatusUnannounced = true;
        }
        if (run.waking) {
            if (onWakeStatusChange)
                onWakeStatusChange(false);
            run.waking = false;
        }
        if (i >= 0)
            run.messagesUnannounced = true;
        return true;
    }
    case ChatStreamEvent::Kind::waking:
        if (const qsizetype i = locateMessage(run.placeholderId, run.placeholderHint);
            i >= 0 && m_threadStore.all()[i].body.isEmpty()) {
            // Only an empty body gets the waking text, so words that have already streamed are not
            // overwritten.
            ChatMessage waking = m_threadStore.all()[i];
            waking.body = wakingBody;
            m_threadStore.replaceAt(i, std::move(waking));
        }
        m_liveStatus.insert(run.placeholderId, wakingStatus);
        // The kept pointer is not updated here; the new number makes the next delta find the entry
        // again.
        ++m_liveStatusLayout;
        Q_EMIT liveStatusChanged();
        if (onWakeStatusChange)
            onWakeStatusChange(true);
        run.waking = true;
        return true;
    case ChatStreamEvent::Kind::toolUse: {
        // The step list is for display, while the capture below is what the interceptor reads.
        applyWorkStep(run.placeholderId, event.block, std::nullopt);
        run.toolCalls.recordUse(event.block);
        return true;
    }
    case ChatStreamEvent::Kind::toolResult: {
        applyWorkStep(run.placeholderId, std::nullopt, event.block);
        const QJsonValue content = event.block.value(QLatin1String("content"));
        // A key that is absent becomes an unset value; a JSON null is passed on as a value.
        run.resultFileIds.append(m_actionInterceptor->toolResultFileIds(
            content.isUndefined() ? std::nullopt : std::optional<QJsonValue>(content)));
        run.toolCalls.recordResult(event.block);
        return true;
    }
    case ChatStreamEvent::Kind::error: {
        if (run.waking && onWakeStatusChange)
            onWakeStatusChange(false);
        failReply(run, ChatErrorCopy::userFacing(event.text, SupportLinks::supportEmail()));
        return false;
    }
    // The caller handles done itself and does not pass it here.
    case ChatStreamEvent::Kind::done:
        break;
    }
    return true;
}

void ChatViewModel::handleThrownError(TurnRun &run, const std::exception_ptr &thrown, const CancellationToken &token)
{
    // A cancelled request may end in a throw, and that is shown as a cancel, not as an error.
    if (token.isCancelled()) {
        settleCancelledPlaceholder(run.placeholderId, run.userMessageId);
        return;
    }
    clearLiveStatus(run.placeholderId, true);
    const qsizetype i = locateMessage(run.placeholderId, run.placeholderHint);
    if (i < 0)
        return;
    ChatMessage message = m_threadStore.all()[i];
    message.status = MessageStatus::failed;
    // Text that already streamed stays as it is and only its status turns to failed. An error text
    // is put in only where nothing but the waking text stood.
    if (message.body.isEmpty() || message.body == wakingBody) {
        try {
            // Thrown again to learn its type; something that is not a std::exception gets the
            // general wording.
            std::rethrow_exception(thrown);
        } catch (const std::exception &error) {
            message.body = ChatErrorCopy::thrownError(error, SupportLinks::supportEmail());
        } catch (...) {
            message.body = ChatErrorCopy::thrownError(std::exception(), SupportLinks::supportEmail());
        }
    }
    message.body = m_actionInterceptor->finalize(message.body);
    m_threadStore.replaceAt(i, message);
    saveMessageLocally(message);
}

// Settles the reply as failed but keeps what arrived. "Hello" becomes "Hello", a blank line and
// the notice; without text the notice stands alone.
void ChatViewModel::failReply(TurnRun &run, const QString &notice)
{
    clearLiveStatus(run.placeholderId, true);
    const qsizetype i = locateMessage(run.placeholderId, run.placeholderHint);
    if (i < 0)
        return;
    ChatMessage message = m_threadStore.all()[i];
    // Read from the accumulator, so the waking text in the row is not mistaken for a reply.
    const QString streamed = m_actionInterceptor->finalize(run.accumulator.finalBody());
    message.body = (streamed.isEmpty() ? QString() : streamed + QStringLiteral("\n\n")) + notice;
    message.status = MessageStatus::failed;
    m_threadStore.replaceAt(i, message);
    // A failed reply is saved locally but, unlike a finished one, not uploaded from here.
    saveMessageLocally(message);
}

// Returns true when the caller may go on reading the stream, and false when the turn ends here.
bool ChatViewModel::finishReply(TurnRun &run, const ActionInterception::InterceptResult &result, const QString &rawBody,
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
    const qsizetype i = locateMessage(run.placeholderId, run.placeholderHint);
    if (i < 0) {
        // The row is gone but the proposals exist, so a waiting voice turn still hears of them.
        fireVoiceProposalHandler(result.proposals);
        return true;
    }
    ChatMessage message = m_threadStore.all()[i];
    message.body = m_actionInterceptor->finalize(visible);

    // A body that is really an error code is replaced by readable text and marked failed. It is
    // not uploaded, and endTurn releases any voice handler.
    if (const std::optional<QString> token = ChatErrorCopy::token(message.body)) {
        message.body = ChatErrorCopy::userFacing(*token, SupportLinks::supportEmail());
        message.status = MessageStatus::failed;
        m_threadStore.replaceAt(i, message);
        saveMessageLocally(message);
        return false;
    }

    // Order matters for display: ids already on the message come first, then those found in the
    // text, then those from tool results.
    QStringList attachmentIds = message.attachmentIds;
    appendOnce(attachmentIds, extractedIds);
    appendOnce(attachmentIds, run.resultFileIds);
    const QSet<QString> shownInComponents
        = RichComponentsParser::referencedImageFileIds(RichComponentsParser::parse(message.body).components);
    // An image that a component in the body shows must not appear a second time as an attachment.
    attachmentIds.removeIf([&](const QString &id) { return shownInComponents.contains(id); });
    message.attachmentIds = attachmentIds;
    if (!result.driveFiles.isEmpty())
        message.driveFiles = message.driveFiles.value_or(QList<DriveFileRef>()) + result.driveFiles;
    if (result.usedSkill)
        message.usedSkill = result.usedSkill;
    message.status = MessageStatus::sent;

    const bool hasDriveFiles = message.driveFiles && !message.driveFiles->isEmpty();
    // A reply judged silent is removed from the list, and the exit below comes before any save or
    // upload.
    if (m_actionInterceptor->shouldSuppressSilencedTurn(rawBody, message.body, !result.proposals.isEmpty(),
                                                        !message.attachmentIds.isEmpty(), hasDriveFiles)) {
        const QString placeholderId = run.placeholderId;
        editMessages([&](QList<ChatMessage> &messages) {
            messages.removeIf([&](const ChatMessage &m) { return m.id == placeholderId; });
        });
        return false;
    }

    // Added after the error and silence checks, so the notice can't change their outcome.
    if (run.tooLong)
        message.body += (message.body.isEmpty() ? QString() : QStringLiteral("\n\n")) + ChatErrorCopy::tooLong();
    m_threadStore.replaceAt(i, message);
    saveMessageLocally(message);
    uploadMessageDetached(message);
    // Fired once the row is in place, so the handler finds the finished reply in the list.
    fireVoiceProposalHandler(result.proposals);
    return true;
}

void ChatViewModel::fireVoiceProposalHandler(const QList<InsertedProposal> &proposals)
{
    if (!pendingVoiceProposalHandler)
        return;
    // Both members are cleared before the call, so endTurn's later call finds nothing left, and a
    // handler registered during this one survives.
    VoiceProposalHandler handler = std::move(pendingVoiceProposalHandler);
    pendingVoiceProposalHandler = nullptr;
    displacedVoiceProposalHandler = nullptr;

    QList<InsertedProposal> kept;
    for (const InsertedProposal &proposal : proposals) {
        // A payload that does not decode keeps its proposal.
        if (proposal.isCron() && m_proposals->isSupersededCronCard(proposal.messageId()))
            continue;
        kept.append(proposal);
    }
    handler(kept);
}

void ChatViewModel::applyWorkStep(const QString &placeholderId, const std::optional<QJsonObject> &toolUse,
                                  const std::optional<QJsonObject> &toolResult)
{
    const auto entry = m_workSteps.find(placeholderId);
    if (entry == m_workSteps.end())
        return;
    WorkStepList steps = *entry;
    if (toolUse)
        steps.applyToolUse(*toolUse);
    if (toolResult)
        steps.applyToolResult(*toolResult);
    // A step that changes nothing sends no signal and causes no redraw.
    if (steps == *entry)
        return;
    *entry = steps;
    Q_EMIT workStepsChanged();
}

// Returns nothing when the file has no metadata, no usable name or can't be opened. An empty file
// still counts and gives empty bytes.
std::optional<ChatStreamingClient::AttachmentBytes> ChatViewModel::attachmentBytesForStreaming(
    const QString &fileId) const
{
    const std::optional<ChatAttachmentMeta> meta = m_staging->attachmentMeta(fileId);
    // The id names a file only when it is one usable file name.
    const std::optional<QString> path = attachmentCache().dataPath(fileId);
    if (!meta || !path)
        return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return ChatStreamingClient::AttachmentBytes{meta->mimeType, file.readAll(), meta->filename};
}

} // namespace quillstead
