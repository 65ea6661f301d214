/*
 * Lets one turn per thread run and queues later messages behind it. submit() or drainQueue()
 * records the owner and calls startTurn(), which files the turn in m_running and detaches a
 * coroutine. When that turn's Run is destroyed, endTurn() settles the reply, removes the record
 * and drains the queue, which may start the next turn. The last message id of the batch is both
 * the key in m_running and the value in the queue's owners; that match lets a turn release only
 * its own place.
 */
#include "app/Chat/TurnRunner.h"

#include "app/Chat/ChatErrorCopy.h"
#include "app/Chat/ChatMessageAccess.h"
#include "app/Chat/ThreadStore.h"
#include "app/Chat/TurnRunnerRun.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Async/Completion.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QTimer>

#include <algorithm>

namespace quillstead {

void TurnRunner::appendOnce(QStringList &ids, const QStringList &more)
{
    for (const QString &id : more) {
        // Checking against the growing list also removes repeats within `more`: {a, b} with {b, c,
        // c} becomes {a, b, c}.
        if (!ids.contains(id))
            ids.append(id);
    }
}

TurnRunner::TurnRunner(Chat chat)
    : m_chat(std::move(chat))
{
}

TurnRunner::~TurnRunner()
{
    // The detached coroutines can outlive the runner, and these records hold the means to stop
    // them.
    for (InFlightTurn &turn : m_running)
        turn.task.cancel();
}

void TurnRunner::setLiveStatus(LiveStatusMap liveStatus)
{
    m_liveStatus = std::move(liveStatus);
    Q_EMIT liveStatusChanged();
}

void TurnRunner::setWorkSteps(WorkStepsMap workSteps)
{
    m_workSteps = std::move(workSteps);
    Q_EMIT workStepsChanged();
}

void TurnRunner::setQueue(TurnQueue queue)
{
    m_queue = std::move(queue);
    Q_EMIT queueChanged();
}

QSet<QString> TurnRunner::livePlaceholderIds() const
{
    QSet<QString> ids;
    for (const InFlightTurn &turn : m_running) {
        if (turn.placeholderId)
            ids.insert(*turn.placeholderId);
    }
    return ids;
}

// MARK: - the queue

void TurnRunner::submit(const QString &threadId, const QString &messageId, const QStringList &attachmentIds)
{
    TurnQueue queue = m_queue;
    if (queue.owners.contains(threadId)) {
        queue.enqueue(messageId, threadId);
        setQueue(std::move(queue));
        return;
    }
    queue.owners.insert(threadId, messageId);
    // The owner is published before the turn starts, so a message submitted from a queueChanged
    // slot is queued and does not start a second turn.
    setQueue(std::move(queue));
    startTurn(threadId, {messageId}, attachmentIds);
}

bool TurnRunner::unqueue(const QString &messageId)
{
    TurnQueue queue = m_queue;
    if (!queue.remove(messageId))
        return false;
    setQueue(std::move(queue));
    return true;
}

std::optional<std::pair<QString, InFlightTurn>> TurnRunner::stopTurnAnswering(const QString &messageId)
{
    auto entry = m_running.find(messageId);
    if (entry == m_running.end()) {
        // The key is only the batch's last id; an earlier message of the batch is found by this
        // scan.
        entry = std::find_if(m_running.begin(), m_running.end(),
                             [&](const InFlightTurn &turn) { return turn.batchIds.contains(messageId); });
    }
    if (entry == m_running.end())
        return std::nullopt;
    std::pair<QString, InFlightTurn> stopped{entry.key(), entry.value()};
    stopped.second.task.cancel();
    // The queue's owner stays in place, so new messages of the thread keep waiting until
    // drainQueue() is called with the returned key.
    m_running.erase(entry);
    return stopped;
}

void TurnRunner::drainQueue(const QString &threadId, const QString &finishing)
{
    TurnQueue queue = m_queue;
    const auto owner = queue.owners.constFind(threadId);
    // A turn that was stopped and drained may still end later: if m1 finishes after m2 became
    // owner, m2 and the messages behind it are left alone.
    if (owner == queue.owners.cend() || *owner != finishing)
        return;
    queue.owners.erase(owner);
    const QStringList taken = queue.queued.take(threadId);
    setQueue(queue);

    QStringList kept;
    QStringList attachmentIds;
    for (const QString &id : taken) {
        // Messages removed while they waited are skipped: m2, m3, m4 without m3 go as {m2, m4}
        // under the key m4.
        if (const ChatMessage *message = m_chat.messages.findMessage(id)) {
            kept.append(id);
            appendOnce(attachmentIds, message->attachmentIds);
        }
    }
    if (kept.isEmpty() || m_queue.owners.contains(threadId))
        return;
    // Read again, since a queueChanged slot may have altered the queue after the copy above was
    // published; storing that copy would undo the change.
    queue = m_queue;
    queue.owners.insert(threadId, kept.last());
    setQueue(std::move(queue));
    startTurn(threadId, kept, attachmentIds);
}

void TurnRunner::startTurn(const QString &threadId, const QStringList &batchIds, const QStringList &attachmentIds)
{
    if (batchIds.isEmpty())
        return;
    const QString key = batchIds.last();
    CancellationSource task;
    // Filed before the coroutine starts, so the turn can be stopped while it still waits for the
    // event loop.
    m_running.insert(key, InFlightTurn{threadId, batchIds, std::nullopt, task});
    detach(runTurn(QPointer<TurnRunner>(this), threadId, attachmentIds, key, batchIds, task.token()),
           "ChatViewModel.turn");
}

QCoro::Task<void> TurnRunner::runTurn(QPointer<TurnRunner> self, QString threadId, QStringList attachmentIds,
                                      std::optional<QString> userMessageId, QStringList batchIds,
                                      CancellationToken token)
{
    // A turn starts on a later turn of the event loop, never inside the send that made it.
    const Completion<bool> laterTurn;
    QTimer::singleShot(0, [laterTurn] { laterTurn.complete(true); });
    co_await laterTurn.wait();
    if (self)
        co_await self->streamReply(threadId, attachmentIds, userMessageId, batchIds, token);
}

// MARK: - a turn's end

TurnRunner::Run::~Run()
{
    if (!runner)
        return;
    // A destructor may be reached by a throw already under way: nothing more may leave it.
    try {
        runner->endTurn(*this);
    } catch (const std::exception &error) {
        qCWarning(Log::turnRecall, "TurnRun: ending the turn failed — %s", error.what());
    } catch (...) {
        qCWarning(Log::turnRecall, "TurnRun: ending the turn failed — unknown exception");
    }
}

void TurnRunner::endTurn(Run &run)
{
    // A turn that ended without settling its reply (interception threw) shows it failed, never as
    // still coming.
    if (!run.placeholderId.isEmpty()) {
        const qsizetype i = m_chat.store.locate(run.placeholderId, run.placeholderHint);
        if (i >= 0 && m_chat.store.all()[i].status == MessageStatus::sending)
            failReply(run, ChatErrorCopy::snag());
    }
    m_chat.handOverProposals({});
    // Records and owners are keyed by a user message id, so a turn without one has neither to
    // clear.
    if (!run.userMessageId)
        return;
    // Removed before draining, so slots woken by drainQueue() no longer count this turn as
    // running.
    m_running.remove(*run.userMessageId);
    drainQueue(run.threadId, *run.userMessageId);
}

// MARK: - live status and work steps

void TurnRunner::clearLiveStatus(const QString &placeholderId, bool aborted)
{
    if (m_liveStatus.contains(placeholderId)) {
        m_liveStatus.remove(placeholderId);
        Q_EMIT liveStatusChanged();
    }
    const auto entry = m_workSteps.constFind(placeholderId);
    if (entry == m_workSteps.cend())
        return;
    // Copied because removing the entry invalidates the iterator, while the steps are still needed
    // for the summary.
    WorkStepList steps = *entry;
    m_workSteps.remove(placeholderId);
    Q_EMIT workStepsChanged();

    // One clock reading serves both calls, so the steps are closed and summed up at the same
    // instant.
    const QDateTime now = Clock::shared().now();
    steps.finish(now, aborted);
    const std::optional<WorkSummary> summary = steps.summary(now);
    if (!summary)
        return;
    if (const ChatMessage *found = m_chat.messages.findMessage(placeholderId)) {
        ChatMessage message = *found;
        message.workSummary = summary;
        m_chat.messages.writeBackMessage(message);
    }
}

void TurnRunner::applyWorkStep(const QString &placeholderId, const std::optional<QJsonObject> &toolUse,
                               const std::optional<QJsonObject> &toolResult)
{
    const auto entry = m_workSteps.find(placeholderId);
    // A tool event that arrives after clearLiveStatus() finds no entry and does not bring the
    // steps back.
    if (entry == m_workSteps.end())
        return;
    WorkStepList steps = *entry;
    if (toolUse)
        steps.applyToolUse(*toolUse);
    if (toolResult)
        steps.applyToolResult(*toolResult);
    // An event that changes nothing emits no signal.
    if (steps == *entry)
        return;
    *entry = steps;
    Q_EMIT workStepsChanged();
}

} // namespace quillstead
