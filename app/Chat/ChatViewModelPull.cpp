/*
 * Brings the server's threads and messages into the local lists and store, and deletes single
 * messages on both sides. pullFromServer merges the sessions first, then asks for each thread's
 * changes in turn and hands them to mergeMessages, which applies deletions before additions.
 * deleteMessage and mergeMessages share m_deletionTracker, so a pull that overlaps a running
 * delete asks it before letting a message in. After each wait the view model is checked through a
 * QPointer before anything of it is touched.
 */
#include "app/Chat/ChatViewModel.h"

#include "app/Chat/ChatStore.h"
#include "app/Chat/ChatSyncService.h"
#include "app/Services/Messaging/NotificationService.h"
#include "core/Chat/Store/SyncMerge.h"
#include "core/Services/Diagnostics/Logger.h"
#include "ui/DesignTokens.h"

#include <QMap>

namespace quillstead {

namespace {

// Each pull asks again for the last minute before the newest local message, in case one with a
// slightly older time reached the server late. With the newest at 12:00:00, the request starts
// from 11:59:00; mergeMessages drops the repeats by id.
constexpr qint64 sinceOverlapSeconds = 60;

// A newer copy from the server replaces the local one, but the wire never carries these fields:
// taking them from the server's copy would unpin the thread, forget its outside conversation and
// drop its notification settings.
ChatSession keepingLocalOnlyFields(ChatSession received, const ChatSession &local)
{
    received.pinned = local.pinned;
    received.externalThreadRef = local.externalThreadRef;
    received.notificationMutedUntil = local.notificationMutedUntil;
    received.notificationSoundEnabled = local.notificationSoundEnabled;
    return received;
}

// Gives a text for the log such as "a=1,b=2". QMap iterates in key order, so equal counts print
// the same way; an empty list gives an empty text.
QString kindTally(const QList<ChatMessage> &messages)
{
    QMap<QString, int> counts;
    for (const ChatMessage &message : messages)
        ++counts[rawValue(message.resolvedKind())];
    QStringList entries;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        entries.append(it.key() + QLatin1Char('=') + QString::number(it.value()));
    return entries.join(QLatin1Char(','));
}

} // namespace

bool ChatViewModel::isSilencedReply(const ChatMessage &message) const
{
    // A reply that carries an attachment or a Drive file is not silenced, whatever its body says.
    // An unset file list counts the same as an empty one.
    return message.role == MessageRole::assistant && message.resolvedKind() == MessageKind::text
        && message.attachmentIds.isEmpty() && (!message.driveFiles || message.driveFiles->isEmpty())
        && m_actionInterceptor->isSilencedServerBody(message.body);
}

QCoro::Task<void> ChatViewModel::pullFromServer()
{
    if (!m_sync->isConfigured()) {
        qCInfo(Log::chatSync, "pullFromServer: sync not configured — skip");
        co_return;
    }
    // The view model may go while a request runs; its sync client goes with it and ends the request.
    const QPointer<ChatViewModel> self(this);

    qCInfo(Log::chatSync, "pullFromServer: start");
    QList<ChatSession> received;
    try {
        received = co_await m_sync->pullSessions();
    } catch (const std::exception &error) {
        if (self)
            qCCritical(Log::chatSync, "pullFromServer: failed — %s", error.what());
        co_return;
    }
    if (!self)
        co_return;
    qCInfo(Log::chatSync, "pullFromServer: sessions=%lld", qlonglong(received.size()));
    // Merged before the snapshot below, so a thread that arrives in this pull gets its messages in
    // the same pull.
    mergeSessions(received);

    // A copy, because m_threads can change during the waits inside the loop.
    const QList<ChatSession> snapshot = m_threads;
    for (const ChatSession &thread : snapshot) {
        // Stays unset for a thread without local messages, and the request then has no lower
        // bound.
        std::optional<QDateTime> since;
        for (const ChatMessage &message : m_threadStore.all()) {
            if (message.sessionId == thread.id && (!since || message.createdAt > *since))
                since = message.createdAt;
        }
        if (since)
            since = since->addSecs(-sinceOverlapSeconds);

        // Stays empty when the request throws, so the merge below has nothing to remove or add.
        ChatSyncService::MessagesDelta delta;
        try {
            delta = co_await m_sync->pullMessagesDelta(thread.id, since);
        } catch (const std::exception &) {
            // This thread gets nothing this time; the others still do.
        }
        if (!self)
            co_return;
        mergeMessages(thread, delta.messages, delta.deletedIds);
    }
}

// Adds unknown sessions and replaces a known one only when the server's copy is strictly newer; on
// equal times the local copy stays. A local thread that the server did not send is left in place.
void ChatViewModel::mergeSessions(const QList<ChatSession> &received)
{
    for (const ChatSession &session : received) {
        const qsizetype i = threadIndex(session.id);
        if (i < 0) {
            QList<ChatSession> threads = m_threads;
            threads.append(session);
            setThreads(std::move(threads));
            saveThreadLocally(session);
        } else if (session.updatedAt > m_threads[i].updatedAt) {
            const ChatSession merged = keepingLocalOnlyFields(session, m_threads[i]);
            writeBackThread(merged);
            saveThreadLocally(merged);
        }
    }
    // No result means the order is already right, and the list is then not set again.
    if (std::optional<QList<ChatSession>> reordered = SyncMerge::reorderedIfChanged(m_threads))
        setThreads(std::move(*reordered));
}

void ChatViewModel::mergeMessages(const ChatSession &thread, const QList<ChatMessage> &received,
                                  const QStringList &deletedIds)
{
    const QSet<QString> deleted(deletedIds.cbegin(), deletedIds.cend());
    // Deletions go first, so the local ids gathered below no longer include the rows that were
    // just dropped.
    if (const QSet<QString> removals = MessageDeletionTracker::removals(m_threadStore.all(), thread.id, deleted);
        !removals.isEmpty())
        dropMessages(thread.id, removals);

    QSet<QString> localIds;
    for (const ChatMessage &message : m_threadStore.all()) {
        if (message.sessionId == thread.id)
            localIds.insert(message.id);
    }
    QList<ChatMessage> kept;
    for (const ChatMessage &message : received) {
        // A message already here is never changed by the server: its local state is newer.
        if (localIds.contains(message.id) || !m_deletionTracker.admits(message.id, deleted) || isSilencedReply(message))
            continue;
        kept.append(message);
    }
    // Done before saving and appending, so the disk and the list get the same version of each
    // message.
    kept = restampCancelled(std::move(kept));
    if (!kept.isEmpty()) {
        for (const ChatMessage &message : std::as_const(kept))
            saveMessageLocally(message);
        m_threadStore.append(kept);
    }

    // The tally covers what the server sent, not only what was new, so the log also shows messages
    // that were skipped.
    if (thread.isCatchup()) {
        qCInfo(Log::catchup, "pullFromServer catchup: remote=%lld new=%lld kinds=[%s]", qlonglong(received.size()),
               qlonglong(kept.size()), qUtf8Printable(kindTally(received)));
    }

    // Only messages added by this merge can notify; those repeated by the one-minute overlap were
    // filtered out above and do not ring twice.
    for (const ChatMessage &message : std::as_const(kept)) {
        if (message.source != QLatin1String("cron"))
            continue;
        const QString sender = message.cronJobName.value_or(QStringLiteral("Scheduled briefing"));
        QString body = message.body;
        // A catch-up draft's notification text is built from its payload, not just copied from the
        // body.
        if (message.kind == MessageKind::catchupDraft)
            body = CatchupDraftPayload::notificationBody(message.payload, message.body, &ChannelColor::name,
                                                         JsonDecoder::plain());
        // The last argument tells whether the user has this thread open.
        NotificationService::shared().notifyExternalReply(thread, sender, body, m_currentThreadId == thread.id);
    }
}

// Takes the message by value, since the copy is needed to restore the row after a failed request.
QCoro::Task<void> ChatViewModel::deleteMessage(ChatMessage message)
{
    if (!MessageDeletionPolicy::canDelete(message))
        co_return;
    const QString id = message.id;
    // Begun before the row goes, so a pull that finishes during the request finds the id already
    // tracked. Every path on which the view model still exists has to reach end.
    m_deletionTracker.begin(id);
    // A message that still waits for its turn must not be answered after it is gone.
    m_turns->unqueue(id);
    removeMessages([&](const ChatMessage &candidate) { return candidate.id == id; });
    m_store->deleteMessage(message.sessionId, id);
    if (!m_sync->isConfigured()) {
        m_deletionTracker.end(id);
        co_return;
    }

    const QPointer<ChatViewModel> self(this);
    // Holds when the request returns without throwing; the handlers below replace it.
    ServerDeleteOutcome outcome = ServerDeleteOutcome::deleted;
    QString errorText;
    try {
        co_await m_sync->deleteMessage(message.sessionId, id);
    } catch (const ChatSyncService::SyncError &error) {
        // An HTTP status is judged by fromHttpStatus, so an error answer does not by itself bring
        // the row back. Other errors count as failed.
        if (error.kind() == ChatSyncService::SyncError::Kind::badResponse) {
            outcome = ServerDeleteOutcome::fromHttpStatus(error.status());
            errorText = QStringLiteral("http ") + QString::number(error.status());
        } else {
            outcome = ServerDeleteOutcome::failed;
            errorText = QString::fromUtf8(error.what());
        }
    } catch (const std::exception &error) {
        outcome = ServerDeleteOutcome::failed;
        errorText = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;

    if (outcome.restoresRow()) {
        qCCritical(Log::chatSync, "deleteMessage failed id=%s err=%s", qUtf8Printable(id), qUtf8Printable(errorText));
        saveMessageLocally(message);
        // The thread view orders by createdAt, so the row comes back at its old place.
        if (messageIndex(id) < 0)
            m_threadStore.append(message);
        setMessageDeleteError(QStringLiteral("Couldn't delete that message. Check your connection and try again."));
    }
    // Ended only after the restore, so the id stays tracked until the row's fate is settled.
    m_deletionTracker.end(id);
}

} // namespace quillstead
