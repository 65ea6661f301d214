#pragma once

#include "app/Chat/ActionInterception.h"
#include "app/Chat/ChatTurnSource.h"
#include "app/Chat/TurnQueue.h"
#include "core/Chat/Model/ChatModels.h"
#include "core/Chat/Model/WorkSteps.h"
#include "core/Chat/Payloads/InsertedCards.h"
#include "core/Services/Async/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace quillstead {

class AttachmentStaging;
class ChatMessageAccess;
class ChatViewModel;
class ThreadStore;

using LiveStatusMap = QHash<QString, QString>;
using WorkStepsMap = QHash<QString, WorkStepList>;

// A chat's turns from a sent message to the reply's end: each thread's queue behind its running turn,
// the reply's stream, live status and work steps, and each turn ending itself. Main thread only.
class TurnRunner final : public QObject
{
    Q_OBJECT

public:
    // What a turn reads and writes of the chat it runs in.
    struct Chat
    {
        QPointer<ChatViewModel> view; // where interception inserts the reply's cards
        ChatMessageAccess &messages;
        ThreadStore &store;
        AttachmentStaging &staging;
        std::shared_ptr<ChatTurnSource> streaming;
        std::shared_ptr<ActionInterception> interception;
        // The reply's cards for a voice turn waiting for them (none when the turn ended without).
        std::function<void(const QList<InsertedProposal> &)> handOverProposals;
        std::function<void(bool waking)> wakeStatusChanged;
        // A turn whose stream stopped after it was cancelled: its placeholder is marked cancelled.
        std::function<void(const QString &placeholderId, const std::optional<QString> &userMessageId)> settleCancelled;
        // Messages that go from the thread and from the disk.
        std::function<void(const QString &threadId, const QSet<QString> &ids)> drop;
    };

    explicit TurnRunner(Chat chat);
    // Cancels every running turn's stream.
    ~TurnRunner() override;

    const LiveStatusMap &liveStatus() const { return m_liveStatus; }
    void setLiveStatus(LiveStatusMap liveStatus);
    const WorkStepsMap &workSteps() const { return m_workSteps; }
    void setWorkSteps(WorkStepsMap workSteps);
    const TurnQueue &queue() const { return m_queue; }
    void setQueue(TurnQueue queue);
    qsizetype runningCount() const { return m_running.size(); }
    // The placeholders of the running turns that have one.
    QSet<QString> livePlaceholderIds() const;

    // A new user message of the thread: answered now, or queued behind the thread's running turn.
    void submit(const QString &threadId, const QString &messageId, const QStringList &attachmentIds);
    // Takes the id out of the queue; false when it was not queued.
    bool unqueue(const QString &messageId);
    // The running turn whose batch holds the id, with its key, taken out of the record with its stream
    // cancelled; none when no turn answers the id.
    std::optional<std::pair<QString, InFlightTurn>> stopTurnAnswering(const QString &messageId);
    // Once `finishing` no longer runs: the thread's queued messages that are still loaded go as one turn.
    void drainQueue(const QString &threadId, const QString &finishing);
    // The reply's live status and work steps go; its work summary stays on the message.
    void clearLiveStatus(const QString &placeholderId, bool aborted);

Q_SIGNALS:
    void liveStatusChanged();
    void workStepsChanged();
    void queueChanged();

private:
    struct Run;

    void startTurn(const QString &threadId, const QStringList &batchIds, const QStringList &attachmentIds);
    static QCoro::Task<void> runTurn(QPointer<TurnRunner> self, QString threadId, QStringList attachmentIds,
                                     std::optional<QString> userMessageId, QStringList batchIds,
                                     CancellationToken token);
    QCoro::Task<void> streamReply(QString threadId, QStringList attachmentIds, std::optional<QString> userMessageId,
                                  QStringList batchIds, CancellationToken token);
    // False when the event ended the turn.
    bool handleStreamEvent(Run &run, const ChatStreamEvent &event);
    void takeDelta(Run &run, const QString &text);
    // What the thread shows of the reply goes to the store as it is shown: a run killed mid-reply
    // finds it at the next start (an earlier run's streaming reply is settled then).
    void keepShown(Run &run);
    void handleThrownError(Run &run, const std::exception_ptr &thrown, const CancellationToken &token);
    // The placeholder fails: what streamed stays, with the notice after it.
    void failReply(Run &run, const QString &notice);
    // False when the reply ended the turn (a raw error, a silenced turn).
    bool finishReply(Run &run, const ActionInterception::InterceptResult &result, const QString &rawBody,
                     const QStringList &extractedIds);
    // Every end of a turn, reached only from the turn's own end (Run): fails a reply left unsettled,
    // releases a waiting voice handler, drops the record, drains the queue.
    void endTurn(Run &run);
    void applyWorkStep(const QString &placeholderId, const std::optional<QJsonObject> &toolUse,
                       const std::optional<QJsonObject> &toolResult);
    // What the request sends of the thread: its messages but the placeholder and those queued, the
    // batch folded into its last message.
    QList<ChatMessage> historyFor(const QString &threadId, const QString &placeholderId,
                                  const QStringList &batchIds) const;
    QStringList extraSystemMessages(const QString &threadId) const;
    // Each id of `more` that `ids` does not hold yet, in order.
    static void appendOnce(QStringList &ids, const QStringList &more);

    Chat m_chat;
    LiveStatusMap m_liveStatus;
    WorkStepsMap m_workSteps;
    TurnQueue m_queue;
    QHash<QString, InFlightTurn> m_running;
};

} // namespace quillstead
