#pragma once

#include "app/Chat/ActionInterception.h"
#include "app/Chat/AttachmentCache.h"
#include "app/Chat/ChatMessageAccess.h"
#include "app/Chat/ChatTurnSource.h"
#include "app/Chat/IMessageCatchupStatus.h"
#include "app/Chat/MessageUploadQueue.h"
#include "app/Chat/ThreadStore.h"
#include "app/Chat/TurnQueue.h"
#include "app/Chat/TurnRunner.h"
#include "core/Actions/Plugins/ActionPluginFactory.h"
#include "core/Chat/Model/AttachmentCap.h"
#include "core/Chat/Model/CancelledTurn.h"
#include "core/Chat/Model/ChatModels.h"
#include "core/Chat/Payloads/InsertedCards.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "core/Chat/Transport/MessageDeletionPolicy.h"
#include "core/Chat/Transport/ProjectSuggestionPolicy.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMetaObject>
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
class ChatCatchup;
class ChatInterceptionSide;
class ChatProposals;
class ChatStore;
class ChatSyncService;
class ComposerState;
class Defaults;
struct ExternalTask;

// The one pending suggestion to move a turn into a project.
struct ProjectSuggestion
{
    enum class Source { classifier, agentHandoff };

    QString projectId;
    QString projectTitle; // at the time of the suggestion
    QString reason;
    QString fromThreadId;
    QString triggerText;      // sent again in the project on confirmation
    QString triggerMessageId; // taken out of fromThreadId on confirmation; may be empty
    Source source = Source::classifier;

    bool operator==(const ProjectSuggestion &) const = default;
};

// The chat state of the signed-in account: every thread, the loaded messages of all threads (kept by
// ThreadStore), the running turns with their live status and work steps and the turn queue (run by
// TurnRunner), the composer, staged attachments and the pane shown. Main thread only; every
// published property notifies after it changed. Catch-up adds its members to this class; the
// proposal cards live in ChatProposals and the chat's side of interception in ChatInterceptionSide,
// both owned here and given only the ChatMessageAccess this class serves (privately: nobody else
// writes through it).
//
// Writes are local first: into the published list (found by id, never by a kept index), into the
// store, then uploaded by a detached task whose failure is ignored. A member coroutine keeps a
// QPointer to the view model and touches nothing of it once that is null after a co_await: the view
// model may go while a request is awaited.
class ChatViewModel final : public QObject, private ChatMessageAccess
{
    Q_OBJECT
    Q_PROPERTY(QList<quillstead::ChatSession> threads READ threads WRITE setThreads NOTIFY threadsChanged)
    Q_PROPERTY(QList<quillstead::ChatMessage> messages READ messages WRITE setMessages NOTIFY messagesChanged)
    Q_PROPERTY(quillstead::LiveStatusMap liveStatus READ liveStatus WRITE setLiveStatus NOTIFY liveStatusChanged)
    Q_PROPERTY(quillstead::WorkStepsMap workSteps READ workSteps WRITE setWorkSteps NOTIFY workStepsChanged)
    Q_PROPERTY(QString currentThreadId READ currentThreadId WRITE setCurrentThreadId NOTIFY currentThreadIdChanged)
    Q_PROPERTY(QList<quillstead::ChatAttachment> stagedAttachments READ stagedAttachments WRITE setStagedAttachments
                   NOTIFY stagedAttachmentsChanged)
    Q_PROPERTY(bool isUploadingAttachment READ isUploadingAttachment NOTIFY isUploadingAttachmentChanged)
    Q_PROPERTY(std::optional<QString> attachmentError READ attachmentError WRITE setAttachmentError NOTIFY
                   attachmentErrorChanged)
    Q_PROPERTY(quillstead::IMessageCatchupStatus imessageCatchupStatus READ imessageCatchupStatus WRITE
                   setIMessageCatchupStatus NOTIFY imessageCatchupStatusChanged)
    Q_PROPERTY(AppView activeView READ activeView WRITE setActiveView NOTIFY activeViewChanged)
    Q_PROPERTY(std::optional<quillstead::ProjectSuggestion> projectSuggestion READ projectSuggestion WRITE
                   setProjectSuggestion NOTIFY projectSuggestionChanged)
    Q_PROPERTY(bool showNewProjectSheet READ showNewProjectSheet WRITE setShowNewProjectSheet NOTIFY
                   showNewProjectSheetChanged)
    Q_PROPERTY(std::optional<QString> messageDeleteError READ messageDeleteError WRITE setMessageDeleteError NOTIFY
                   messageDeleteErrorChanged)
    Q_PROPERTY(quillstead::TurnQueue turnQueue READ turnQueue NOTIFY turnQueueChanged)
    Q_PROPERTY(std::optional<QString> revealMessageId READ revealMessageId WRITE setRevealMessageId NOTIFY
                   revealMessageIdChanged)

public:
    // The main pane shown.
    enum class AppView { thread, catchup, reminders, tasks, helpers };
    Q_ENUM(AppView)

    using InsertedProposal = quillstead::InsertedProposal;
    using InsertedDraft = quillstead::InsertedDraft;
    using ProjectSuggestion = quillstead::ProjectSuggestion;
    using VoiceProposalHandler = std::function<void(QList<InsertedProposal>)>;

    // What the view model talks to; an empty member takes the application's own.
    struct Collaborators
    {
        ChatStore *store = nullptr;                     // ChatStore::shared()
        Defaults *defaults = nullptr;                   // Defaults::shared()
        std::shared_ptr<ChatSyncService> sync;          // a new client
        std::optional<AttachmentCache> attachmentCache; // the application's cache folder
        std::shared_ptr<ChatTurnSource> streaming;      // the streaming client
        // The coordinator passes the application's ActionInterceptor; alone, a chat acts on no tag.
        std::shared_ptr<ActionInterception> interception; // PassThroughActionInterception
        ActionPluginFactory::Make plugins;                // ActionPluginFactory::make: approved cards run here
    };

    // Loads the account's threads and messages, pulls once and starts the 30 s pull loop.
    explicit ChatViewModel(QObject *parent = nullptr);
    explicit ChatViewModel(Collaborators collaborators, QObject *parent = nullptr);
    // Stops the pull loop and the running turns' streams.
    ~ChatViewModel() override;

    // --- published state (setters are ordinary writes: messages empties the per-thread cache,
    // activeView logs the pane change)
    const QList<ChatSession> &threads() const override { return m_threads; }
    void setThreads(QList<ChatSession> threads);
    const QList<ChatMessage> &messages() const { return m_threadStore.all(); }
    void setMessages(QList<ChatMessage> messages);
    const LiveStatusMap &liveStatus() const { return m_turns->liveStatus(); }
    void setLiveStatus(LiveStatusMap liveStatus);
    const WorkStepsMap &workSteps() const { return m_turns->workSteps(); }
    void setWorkSteps(WorkStepsMap workSteps);
    const QString &currentThreadId() const { return m_currentThreadId; }
    void setCurrentThreadId(const QString &threadId);
    QList<ChatAttachment> stagedAttachments() const;
    void setStagedAttachments(const QList<ChatAttachment> &attachments);
    bool isUploadingAttachment() const;
    std::optional<QString> attachmentError() const;
    void setAttachmentError(const std::optional<QString> &error);
    IMessageCatchupStatus imessageCatchupStatus() const;
    void setIMessageCatchupStatus(IMessageCatchupStatus status);
    AppView activeView() const { return m_activeView; }
    void setActiveView(AppView view);
    const std::optional<ProjectSuggestion> &projectSuggestion() const { return m_projectSuggestion; }
    void setProjectSuggestion(const std::optional<ProjectSuggestion> &suggestion);
    bool showNewProjectSheet() const { return m_showNewProjectSheet; }
    void setShowNewProjectSheet(bool show);
    const std::optional<QString> &messageDeleteError() const { return m_messageDeleteError; }
    void setMessageDeleteError(const std::optional<QString> &error);
    const TurnQueue &turnQueue() const { return m_turns->queue(); }
    const std::optional<QString> &revealMessageId() const { return m_revealMessageId; }
    void setRevealMessageId(const std::optional<QString> &messageId);

    // --- constant members
    ComposerState &composer() const { return *m_composer; }
    AttachmentStaging *staging() const { return m_staging; }
    // The proposal cards: inserting, applying, rejecting and the rest of their family.
    ChatProposals &proposals() const { return *m_proposals; }
    // What action interception reads of the chat and inserts into it.
    ChatInterceptionSide &interceptionSide() const { return *m_interceptionSide; }

    // --- callbacks the coordinator installs
    std::function<void(bool)> onWakeStatusChange;
    // The proposals of the reply to a voice turn; called at most once per installation.
    VoiceProposalHandler pendingVoiceProposalHandler;
    VoiceProposalHandler displacedVoiceProposalHandler;

    // --- sending (composer, voice, asking on the user's behalf)
    // Each answers the new user message's id, or nothing when there was nothing to send.
    // The composer's own Send: the one send that takes the composer's text and staged attachments,
    // and clears both once they went.
    std::optional<QString> send(bool userInitiated);
    // Every other send (voice, a suggestion, a card's resume) names what it sends and leaves the
    // composer's draft and staged files as they are.
    std::optional<QString> send(const QString &text, const QList<ChatAttachment> &attachments, bool userInitiated);
    std::optional<QString> sendTranscript(const QString &transcript);
    void askChiefOfStaff(const QString &request);
    void askOndiAbout(const ExternalTask &task);
    // Running turns, for the coordinator's check before an automatic update.
    qsizetype inFlightTurnCount() const { return m_turns->runningCount(); }
    qint64 catchupSendsInFlight() const;

    // --- the voice hand-off of a finished reply
    void fireVoiceProposalHandler(const QList<InsertedProposal> &proposals);

    // --- cancelling
    // True when something was marked cancelled.
    bool cancelTurn(const std::optional<QString> &userMessageId);

    // --- threads, selection and visible messages
    ChatSession assistantThread() override;
    ChatSession currentThread();
    // A thread's messages and those mirrored into it, earliest first; cached until one of them changes.
    QList<ChatMessage> messages(const QString &forThreadId) const;
    void selectThread(const QString &threadId);
    // Standard thread order: "assistant" first, then pinned, then the latest updatedAt; stable.
    void sortThreads();
    static void sortThreads(QList<ChatSession> &threads);

    // --- server pull and message deletion
    QCoro::Task<void> pullFromServer();
    QCoro::Task<void> deleteMessage(ChatMessage message);

    // --- thread management
    ChatSession createOrFindThread(const QString &recipient, const std::optional<QString> &handle,
                                   ThreadChannel channel) override;
    void insertSent(const QString &threadId, ThreadChannel channel, const QString &recipient) override;
    // Stamps updatedAt and persists; false when the thread is gone.
    bool mutateThread(const QString &threadId, const std::function<void(ChatSession &)> &change);
    void renameThread(const QString &threadId, const QString &title);
    void setPinned(const QString &threadId, bool pinned);
    void setThreadStatus(const QString &threadId, ThreadStatus status);
    void setNotificationMute(const QString &threadId, const std::optional<QDateTime> &mutedUntil);
    void setNotificationSound(const QString &threadId, bool enabled);
    void markThreadStatus(const QString &threadId, ThreadStatus status) override;
    void attachExternalRef(const QString &threadId, const QString &ref, const std::optional<QString> &ts) override;
    void deleteThread(const QString &threadId);

    // --- projects and project routing
    QList<ChatSession> projectThreads() const;
    std::optional<ChatSession> createProject(const QString &named);
    void presentProjectSuggestion(const QString &projectId, const QString &fromThreadId) override;
    void confirmProjectSuggestion();
    // The composer chip's dismissal: the pair stays quiet for a while.
    void dismissProjectSuggestion();

    // --- panes; each asks assistantGate first and stops when it answers true
    // Installed by the coordinator: true (and the gate shown) when the assistant is not available.
    std::function<bool()> assistantGate;
    void selectCatchup();
    void selectReminders();
    void selectTasks();
    // Also refreshes the skills and the scheduled jobs; nobody waits for them.
    void selectHelpers();

    // --- catch-up drafts and dismissed handles (ChatCatchup does the work)
    ChatCatchup *catchup() const { return m_catchup; }
    const QList<std::pair<ChatMessage, CatchupDraftPayload>> &catchupDrafts() const;
    void updateCatchupDraft(const QString &messageId, const std::function<void(CatchupDraftPayload &)> &mutate);
    void recordIMessageDismissed(const QString &handle);
    QHash<QString, QDateTime> loadIMessageDismissed() const;
    QCoro::Task<void> refreshCatchup();
    QCoro::Task<bool> sendCatchupDraft(QString messageId);
    QCoro::Task<bool> voiceEditCatchupDraft(QString messageId, QString instruction);
    QCoro::Task<bool> dismissCatchupDraft(QString messageId);
    QCoro::Task<std::optional<QString>> showLessCatchupDraft(QString messageId);
    void startIMessageCatchupSchedule();
    QCoro::Task<void> runIMessageCatchup(bool force);
    void refreshIMessageCatchupStatus();
    void clearTransientIMessageDrafts(const QSet<QString> &keepingHandles);
    QHash<QString, double> pendingLocalIMessageLastAtByHandle() const;
    // The edit of a draft's parts: several parts are kept, the draft is all of them one per line.
    static void setCatchupDraftParts(CatchupDraftPayload &payload, const QStringList &parts);
    // Any error, SendClient::SendError or another.
    static QString linearSendFailureCopy(const std::exception_ptr &error);

Q_SIGNALS:
    void threadsChanged();
    // Every change of the loaded messages but the growing text of a streamed reply.
    void messagesChanged();
    // A thread's own or mirrored messages came, went or changed, a streamed reply's text included.
    void threadMessagesChanged(const QString &threadId);
    void liveStatusChanged();
    void workStepsChanged();
    void currentThreadIdChanged();
    void stagedAttachmentsChanged();
    void isUploadingAttachmentChanged();
    void attachmentErrorChanged();
    void imessageCatchupStatusChanged();
    void activeViewChanged();
    void projectSuggestionChanged();
    void showNewProjectSheetChanged();
    void messageDeleteErrorChanged();
    void turnQueueChanged();
    void revealMessageIdChanged();

private:
    // --- construction, account reload and the pull loop
    void ensureAssistantThread();
    void ensureCatchupSession();
    void loadAllMessages();
    // The newest stored messages of each thread; `unread` is set when the chat key could not be had
    // (a keyring that has not answered yet, or cannot keep it) and a thread's messages stayed on disk.
    QList<ChatMessage> storedMessages(bool &unread) const;
    // Adds the stored history a start could not read, once the keyring has answered.
    void loadStoredHistoryIfUnread();
    // Saves the messages of this run whose save found no chat key, once the keyring has answered.
    void saveWhatWaitedForTheKey();
    void reloadForAccountChange();
    void startBackgroundWork();
    static QCoro::Task<void> pullLoop(QPointer<ChatViewModel> self, CancellationToken token);
    static QCoro::Task<void> pullOnce(QPointer<ChatViewModel> self);
    static QCoro::Task<void> seedDefaults();

    // --- shared local-first writes: into the published list by id, into the store (failure
    // ignored), then uploaded through m_messageUploads (in order per id; failure ignored)
    // Replaces the message with that id in place; false (and nothing written) when it is gone.
    bool writeBackMessage(const ChatMessage &message) override;
    void saveMessageLocally(const ChatMessage &message) const override;
    void uploadMessageDetached(const ChatMessage &message) override;
    // writeBack + save + upload; false when the message is no longer loaded.
    bool persistMessage(const ChatMessage &message) override;
    // Out of the store and the published list; nothing reaches the server.
    void dropMessages(const QString &threadId, const QSet<QString> &ids);
    // Puts a new thread first in the list and saves it (no upload).
    void prependThread(const ChatSession &thread);
    bool writeBackThread(const ChatSession &thread);
    void saveThreadLocally(const ChatSession &thread) const;
    void uploadThreadDetached(const ChatSession &thread);
    // writeBack + save + upload of a changed thread; false when the thread is gone.
    bool persistThread(const ChatSession &thread);
    // Index of the message with that id, or -1.
    qsizetype messageIndex(const QString &messageId) const;
    const ChatMessage *findMessage(const QString &messageId) const override;
    // Where the message with that id stands, trying `hint` first; -1 when it is gone.
    qsizetype locateMessage(const QString &messageId, qsizetype &hint) const override;
    const QList<ChatMessage> &loadedMessages() const override { return m_threadStore.all(); }
    quint64 messagesRevision() const override { return m_threadStore.revision(); }
    qsizetype threadIndex(const QString &threadId) const;
    // Any edit of the whole list (every thread hears of it); the writes below name what changed.
    bool updateMessage(const QString &messageId, const std::function<void(ChatMessage &)> &change) override;
    void appendMessages(const QList<ChatMessage> &messages) override;
    void removeMessages(const std::function<bool(const ChatMessage &)> &drop) override;
    void saveCancelledTurns() const;
    static QCoro::Task<void> uploadThread(std::shared_ptr<ChatSyncService> sync, ChatSession thread);

    // --- sending (the turns run in m_turns)
    void appendAndPersist(const ChatMessage &message) override;
    // Makes the thread current when it still exists, then sends `text` as an automatic user turn.
    void resumeInThread(const std::optional<QString> &threadId, const QString &text) override;
    void trimInMemoryIfNeeded(const QString &threadId);

    // --- cancelled and interrupted turns
    bool markCancelled(const QStringList &ids);
    void settleCancelledPlaceholder(const QString &placeholderId, const std::optional<QString> &userMessageId);
    QList<ChatMessage> restampCancelled(QList<ChatMessage> messages) const;
    void settleInterruptedTurns();

    // --- Server pull, thread management, projects, catch-up drafts
    // Appends new sessions, replaces those the server changed later, and keeps the sync order.
    void mergeSessions(const QList<ChatSession> &received);
    // One thread's share of a pull: the server's deletions, then the messages new to this machine.
    void mergeMessages(const ChatSession &thread, const QList<ChatMessage> &received, const QStringList &deletedIds);
    // An assistant text whose body is only a silence marker: never shown.
    bool isSilencedReply(const ChatMessage &message) const;
    static QCoro::Task<void> classifyForProjectRouting(QPointer<ChatViewModel> self, QString text, QString threadId,
                                                       QString messageId, QList<ChatSession> openProjects);
    static QCoro::Task<void> deleteMovedMessages(QPointer<ChatViewModel> self, QString threadId, QStringList ids);
    void maybeClassifyForProjectRouting(const QString &text, const QString &threadId, const QString &messageId);
    void takeMessageOutOfThread(const QString &messageId, const QString &threadId);

    // --- state, in the order of the chat's state table
    QList<ChatSession> m_threads;
    // Every loaded message; its changes wake messagesChanged and threadMessagesChanged.
    ThreadStore m_threadStore;
    QString m_currentThreadId = ChatSession::assistantId;
    ComposerState *m_composer = nullptr; // parent: this
    // The staged list, isUploadingAttachment, pendingUploadCount and attachmentError live here.
    AttachmentStaging *m_staging = nullptr; // parent: this
    AppView m_activeView = AppView::thread;
    ChatStore *m_store = nullptr;
    std::shared_ptr<ChatSyncService> m_sync;
    MessageUploadQueue m_messageUploads = MessageUploadQueue::through(m_sync);
    // The attachment service is the staging object's (m_staging->attachments()).
    std::shared_ptr<ActionInterception> m_actionInterceptor;
    QMetaObject::Connection m_accountObserver;
    bool m_storedHistoryUnread = false;
    // Messages whose save found no chat key: saved when the keyring answers.
    mutable QSet<QString> m_waitingForTheKey;
    QMetaObject::Connection m_appActiveObserver;
    CancellationSource m_pullTimerTask;
    std::optional<ProjectSuggestion> m_projectSuggestion;
    bool m_showNewProjectSheet = false;
    ProjectSuggestionPolicy m_projectSuggestionPolicy;
    MessageDeletionTracker m_deletionTracker;
    std::optional<QString> m_messageDeleteError;
    CancelledTurnIds m_cancelledTurns;
    std::optional<QString> m_revealMessageId;

    Defaults *m_defaults = nullptr;
    ChatProposals *m_proposals = nullptr; // parent: this
    ChatCatchup *m_catchup = nullptr;     // parent: this
    std::unique_ptr<ChatInterceptionSide> m_interceptionSide;
    // Last: its turns stop before anything they use goes.
    std::unique_ptr<TurnRunner> m_turns;
};

} // namespace quillstead
