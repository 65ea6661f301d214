#pragma once

#include "app/Chat/ActionInterception.h"
#include "app/Chat/AttachmentCache.h"
#include "app/Chat/ChatTurnSource.h"
#include "app/Chat/IMessageCatchupStatus.h"
#include "app/Chat/InsertedCards.h"
#include "app/Chat/MessageUploadQueue.h"
#include "app/Chat/TurnQueue.h"
#include "app/Chat/InterceptionChat.h"
#include "core/Chat/Model/AttachmentCap.h"
#include "core/Chat/Model/CancelledTurn.h"
#include "core/Chat/Model/ChatModels.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "core/Chat/Transport/MessageDeletionPolicy.h"
#include "core/Chat/Transport/ProjectSuggestionPolicy.h"
#include "core/Chat/Transport/SendInFlightGate.h"
#include "core/Actions/Plugins/ActionPluginFactory.h"
#include "core/Actions/Plugins/PluginDispatch.h"
#include "core/Actions/Plugins/PurchasePlan.h"
#include "core/Actions/Policy/PolicyScope.h"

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
#include <variant>

namespace quillstead {

class AttachmentStaging;
class ChatStore;
class ChatSyncService;
class ComposerState;
class Defaults;
struct ExternalTask;

using LiveStatusMap = QHash<QString, QString>;
using WorkStepsMap = QHash<QString, WorkStepList>;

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

// The chat state of the signed-in account: every thread, the loaded messages of all threads, the
// running turns with their live status and work steps, the turn queue, the composer, staged
// attachments and the pane shown. Main thread only; every published property notifies after it
// changed. Proposal handling and catch-up add their members to this class.
//
// Writes are local first: into the published list (found by id, never by a kept index), into the
// store, then uploaded by a detached task whose failure is ignored. A member coroutine keeps a
// QPointer to the view model and touches nothing of it once that is null after a co_await: the view
// model may go while a request is awaited.
class ChatViewModel final : public QObject, public InterceptionChat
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
    // Item id -> field label -> new value.
    using ApprovalEdits = QHash<QString, QHash<QString, QString>>;

    // What the view model talks to; an empty member takes the application's own.
    struct Collaborators
    {
        ChatStore *store = nullptr;                       // ChatStore::shared()
        Defaults *defaults = nullptr;                     // Defaults::shared()
        std::shared_ptr<ChatSyncService> sync;            // a new client
        std::optional<AttachmentCache> attachmentCache;   // the application's cache folder
        std::shared_ptr<ChatTurnSource> streaming;        // the streaming client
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
    const QList<ChatSession> &threads() const { return m_threads; }
    void setThreads(QList<ChatSession> threads);
    const QList<ChatMessage> &messages() const { return m_messages; }
    void setMessages(QList<ChatMessage> messages);
    const LiveStatusMap &liveStatus() const { return m_liveStatus; }
    void setLiveStatus(LiveStatusMap liveStatus);
    const WorkStepsMap &workSteps() const { return m_workSteps; }
    void setWorkSteps(WorkStepsMap workSteps);
    const QString &currentThreadId() const { return m_currentThreadId; }
    void setCurrentThreadId(const QString &threadId);
    QList<ChatAttachment> stagedAttachments() const;
    void setStagedAttachments(const QList<ChatAttachment> &attachments);
    bool isUploadingAttachment() const;
    std::optional<QString> attachmentError() const;
    void setAttachmentError(const std::optional<QString> &error);
    IMessageCatchupStatus imessageCatchupStatus() const { return m_imessageCatchupStatus; }
    void setIMessageCatchupStatus(IMessageCatchupStatus status);
    AppView activeView() const { return m_activeView; }
    void setActiveView(AppView view);
    const std::optional<ProjectSuggestion> &projectSuggestion() const { return m_projectSuggestion; }
    void setProjectSuggestion(const std::optional<ProjectSuggestion> &suggestion);
    bool showNewProjectSheet() const { return m_showNewProjectSheet; }
    void setShowNewProjectSheet(bool show);
    const std::optional<QString> &messageDeleteError() const { return m_messageDeleteError; }
    void setMessageDeleteError(const std::optional<QString> &error);
    const TurnQueue &turnQueue() const { return m_turnQueue; }
    const std::optional<QString> &revealMessageId() const { return m_revealMessageId; }
    void setRevealMessageId(const std::optional<QString> &messageId);

    // --- constant members
    ComposerState &composer() const { return *m_composer; }
    AttachmentStaging *staging() const { return m_staging; }

    // --- callbacks the coordinator installs
    std::function<void()> onProposalEditBegan;
    std::function<void(QString)> onPolicyNotice;
    std::function<void(bool)> onWakeStatusChange;
    // The proposals of the reply to a voice turn; called at most once per installation.
    VoiceProposalHandler pendingVoiceProposalHandler;
    VoiceProposalHandler displacedVoiceProposalHandler;

    // --- sending (composer, voice, asking on the user's behalf)
    // The new user message's id, or nothing when there was nothing to send.
    std::optional<QString> send(bool userInitiated);
    std::optional<QString> sendTranscript(const QString &transcript);
    void askChiefOfStaff(const QString &request);
    void askOndiAbout(const ExternalTask &task);
    // Running turns, for the coordinator's check before an automatic update.
    qsizetype inFlightTurnCount() const { return m_inFlightTurns.size(); }
    qint64 catchupSendsInFlight() const { return m_catchupSendsInFlight; }
    // The cards being edited in the chat.
    const QSet<QString> &editingMessageIds() const { return m_editingMessageIds; }

    // --- the voice hand-off of a finished reply
    void fireVoiceProposalHandler(const QList<InsertedProposal> &proposals);

    // --- cancelling
    // True when something was marked cancelled.
    bool cancelTurn(const std::optional<QString> &userMessageId);

    // --- threads, selection and visible messages
    ChatSession assistantThread();
    ChatSession currentThread();
    // A thread's messages and those mirrored into it, earliest first; cached until messages change.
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
                                   ThreadChannel channel);
    void insertSent(const QString &threadId, ThreadChannel channel, const QString &recipient);
    // Stamps updatedAt and persists; false when the thread is gone.
    bool mutateThread(const QString &threadId, const std::function<void(ChatSession &)> &change);
    void renameThread(const QString &threadId, const QString &title);
    void setPinned(const QString &threadId, bool pinned);
    void setThreadStatus(const QString &threadId, ThreadStatus status);
    void setNotificationMute(const QString &threadId, const std::optional<QDateTime> &mutedUntil);
    void setNotificationSound(const QString &threadId, bool enabled);
    void markThreadStatus(const QString &threadId, ThreadStatus status) override;
    void attachExternalRef(const QString &threadId, const QString &ref, const std::optional<QString> &ts);
    void deleteThread(const QString &threadId);

    // --- projects and project routing
    QList<ChatSession> projectThreads() const;
    std::optional<ChatSession> createProject(const QString &named);
    void presentProjectSuggestion(const QString &projectId, const QString &fromThreadId) override;
    void confirmProjectSuggestion();
    // The composer chip's dismissal: the pair stays quiet for a while.
    void dismissProjectSuggestion();

    // --- task metadata of messages
    void markTaskComplete(const QString &messageId);
    void reopenTask(const QString &messageId);

    // --- catch-up drafts and dismissed handles
    void updateCatchupDraft(const QString &messageId, const std::function<void(CatchupDraftPayload &)> &mutate);
    void recordIMessageDismissed(const QString &handle);
    QHash<QString, QDateTime> loadIMessageDismissed() const;
    // The edit of a draft's parts: several parts are kept, the draft is all of them one per line.
    static void setCatchupDraftParts(CatchupDraftPayload &payload, const QStringList &parts);
    // Any error, SendClient::SendError or another.
    static QString linearSendFailureCopy(const std::exception_ptr &error);
    static std::optional<QStringList> mirrorList(const std::optional<QString> &originatingThreadId,
                                                 const QString &canonicalThreadId);
    static QString calendarEventsBody(const CalendarEventsViewPayload &payload);

    // --- approval items and upload helpers
    void setApprovalDecision(const QString &messageId, const QString &itemId, ApprovalRequestPayload::Decision decision,
                             const std::optional<QHash<QString, QString>> &edits);
    void approveAllApprovalItems(const QString &messageId, const ApprovalEdits &edits);
    static QString compactResponseBody(const QString &text);

    // --- what interception reads and inserts (ChatViewModelInterception.cpp); markThreadStatus,
    // appendAndPersist and presentProjectSuggestion serve it as they are
    QString assistantThreadId() const override;
    const QList<ChatMessage> &loadedMessages() const override { return m_messages; }
    QString createOrFindThreadId(const QString &recipient, const std::optional<QString> &handle,
                                 ThreadChannel channel) override;
    std::pair<QString, QString> insertCard(const QString &threadId, const ChatPayload &payload) override;
    void distillSaveSkillSuggestion(const QString &messageId) override;
    void touchSkill(const QString &name) override;

    // --- proposals: insert, apply, reject, hand-off, purchases
    // Each insert appends a card of its kind and returns the thread it went into and the new message's
    // id. An empty thread id means the assistant thread; e-mail and Slack cards go into the
    // recipient's thread, mirrored into the thread they were proposed in.
    using InsertedIds = std::pair<QString, QString>;
    InsertedIds insertCalendarProposal(const QString &threadId, const CalendarProposalPayload &payload);
    // Earlier pending cards of the same helper in the thread become rejected, superseded by this one.
    InsertedIds insertCronProposal(const QString &threadId, const CronProposalPayload &payload);
    InsertedIds insertCalendarEventsView(const QString &threadId, const CalendarEventsViewPayload &payload);
    InsertedIds insertReminderProposal(const QString &threadId, const ReminderProposalPayload &payload);
    InsertedIds insertEmailProposal(const QString &threadId, const EmailProposalPayload &payload);
    InsertedIds insertSlackProposal(const QString &threadId, const SlackProposalPayload &payload);
    InsertedIds insertReplyTargetPicker(const QString &threadId, const ReplyTargetPickerPayload &payload);
    InsertedIds insertDriveProposal(const QString &threadId, const DriveProposalPayload &payload);
    InsertedIds insertGmailModifyProposal(const QString &threadId, const GmailModifyProposalPayload &payload);
    InsertedIds insertLinearIssueProposal(const QString &threadId, const LinearIssueProposalPayload &payload);
    InsertedIds insertBrowserHandoffProposal(const QString &threadId, const BrowserHandoffProposalPayload &payload);
    InsertedIds insertBrowserApprovalProposal(const QString &threadId, const BrowserApprovalProposalPayload &payload);
    InsertedIds insertVaultRequestProposal(const QString &threadId, const VaultRequestProposalPayload &payload);
    InsertedIds insertConnectIntegrationProposal(const QString &threadId, const ConnectIntegrationPayload &payload);
    InsertedIds insertIntegrationWriteProposal(const QString &threadId, const IntegrationWritePayload &payload);
    InsertedIds insertApprovalRequestProposal(const QString &threadId, const ApprovalRequestPayload &payload);
    InsertedIds insertPersonalTask(const QString &threadId, const QString &ask, const std::optional<QDateTime> &dueAt);
    // True only for a loaded scheduled-job card rejected because a newer card replaced it.
    bool isSupersededCronCard(const QString &messageId) const;
    // Writes a changed payload into its message (body, kind and status stay), saves and uploads it;
    // nothing when the message is no longer loaded or the payload does not encode.
    template <typename P>
    void persistPayload(const QString &messageId, const P &payload)
    {
        std::optional<QByteArray> bytes;
        try {
            bytes = JsonEncoder::plain().encode(payload);
        } catch (const EncodingError &) {
            return;
        }
        persistPayloadBytes(messageId, std::move(*bytes));
    }

    // The generic apply: refuses a card that is executing or applied, or whose apply is still
    // running; publishes executing (not saved); runs `apply` with its own policy context; stores the
    // outcome (a step that throws, or ends neither applied nor failed, is stored failed) and returns
    // the final status. A policy refusal fails the card whatever the step returned.
    template <typename P>
    using ProposalDecode = std::function<std::optional<P>(const QByteArray &)>;
    template <typename P>
    using ProposalStep = std::function<QCoro::Task<P>(P, PolicyContext)>;
    template <typename P>
    QCoro::Task<ProposalStatus> applyProposal(const QString &messageId, ProposalApproval approval,
                                              ProposalDecode<P> decode, ProposalStep<P> apply)
    {
        ErasedApply erased;
        erased.decode = [decode = std::move(decode)](const QByteArray &bytes) -> std::optional<ChatPayload> {
            if (std::optional<P> payload = decode(bytes))
                return ChatPayload(std::move(*payload));
            return std::nullopt;
        };
        erased.apply = [apply = std::move(apply)](ChatPayload payload, PolicyContext context) {
            return applyTyped<P>(apply, std::get<P>(std::move(payload)), std::move(context));
        };
        return runApply(QPointer<ChatViewModel>(this), messageId, approval, std::move(erased));
    }
    // The entry operations of the plugin-backed kinds: each runs the kind's plugin once through the
    // generic apply. The card passes user; the HUD user; the coordinator's auto-run automatic.
    QCoro::Task<ProposalStatus> applyCalendarProposal(const QString &messageId, ProposalApproval approval);
    // Callers skip a superseded card first (isSupersededCronCard).
    QCoro::Task<ProposalStatus> applyCronProposal(const QString &messageId, ProposalApproval approval);
    // An applied reminder also starts a refresh of the reminders screen.
    QCoro::Task<ProposalStatus> applyReminderProposal(const QString &messageId, ProposalApproval approval);
    // Without the override an unverified recipient or an unfilled placeholder fails the card unsent.
    QCoro::Task<ProposalStatus> applyEmailProposal(const QString &messageId, ProposalApproval approval,
                                                   bool overrideUnverified);
    QCoro::Task<ProposalStatus> applySlackProposal(const QString &messageId, ProposalApproval approval);
    QCoro::Task<ProposalStatus> applyDriveProposal(const QString &messageId,
                                                   ProposalApproval approval = ProposalApproval::user);
    QCoro::Task<ProposalStatus> applyGmailModifyProposal(const QString &messageId,
                                                         ProposalApproval approval = ProposalApproval::user);
    QCoro::Task<ProposalStatus> applyLinearIssueProposal(const QString &messageId,
                                                         ProposalApproval approval = ProposalApproval::user);
    // Refuses a card still waiting for the user (pending or failed; a purchase also while its admin
    // decides): rejected, a picker dismissed, an approval request's items skipped. A refused hand-off
    // ends its remote session; a refused purchase tells the assistant in the card's thread. Any other
    // card, and a message that is gone, stays as it is.
    void rejectProposal(const QString &messageId);
    // The user finished the hand-off: ends the remote session through its plugin and, once ended,
    // resumes the assistant in the card's thread with `resumeText` (else the plan's sentence).
    QCoro::Task<ProposalStatus> applyBrowserHandoffProposal(const QString &messageId,
                                                            const std::optional<QString> &resumeText);
    // The remote session ended by itself: a pending card fails with the ended text; others stay.
    void markBrowserHandoffEnded(const QString &messageId);
    // Asks for the purchase's approval token; a token resumes the assistant in the card's thread.
    QCoro::Task<ProposalStatus> applyBrowserApprovalProposal(const QString &messageId, ProposalApproval approval);
    // Asks whether the admin decided a waiting purchase and stores the answer; none when no redeem
    // was made (not waiting, waited too long, or one already running for the card).
    QCoro::Task<std::optional<PurchaseRedeem::Result>> redeemPurchaseApproval(const QString &messageId);
    // Redeems every waiting purchase among the loaded messages, one after another.
    QCoro::Task<void> recheckPendingPurchaseApprovals();
    // The plain payload decoder every kind passes.
    template <typename P>
    static std::optional<P> decodeProposal(const QByteArray &bytes)
    {
        return ProposalPayloadKinds::decodeAs<P>(bytes);
    }

private:
    struct ErasedApply
    {
        std::function<std::optional<ChatPayload>(const QByteArray &)> decode;
        std::function<QCoro::Task<ChatPayload>(ChatPayload, PolicyContext)> apply;
    };
    template <typename P>
    static QCoro::Task<ChatPayload> applyTyped(ProposalStep<P> apply, P payload, PolicyContext context)
    {
        P result = co_await apply(std::move(payload), std::move(context));
        co_return ChatPayload(std::move(result));
    }
    static QCoro::Task<ProposalStatus> runApply(QPointer<ChatViewModel> self, QString messageId,
                                                ProposalApproval approval, ErasedApply erased);
    // The step that runs the plugin of `tag` once on the payload.
    template <typename P>
    ProposalStep<P> pluginStep(const QString &tag) const;
    // The generic apply with the plain decoder and that step.
    template <typename P>
    QCoro::Task<ProposalStatus> applyThroughPlugin(const QString &messageId, ProposalApproval approval,
                                                   const QString &tag);
    static QCoro::Task<ProposalStatus> applyReminderThenRefresh(QPointer<ChatViewModel> self, QString messageId,
                                                                ProposalApproval approval);
    static QCoro::Task<ProposalStatus> finishHandoff(QPointer<ChatViewModel> self, QString messageId,
                                                     std::optional<QString> resumeText);
    static QCoro::Task<ProposalStatus> finishPurchaseApproval(QPointer<ChatViewModel> self, QString messageId,
                                                              ProposalApproval approval);
    static QCoro::Task<std::optional<PurchaseRedeem::Result>> redeem(QPointer<ChatViewModel> self, QString messageId);
    static QCoro::Task<void> recheckPurchases(QPointer<ChatViewModel> self);
    // Makes the thread current when it still exists, then sends `text` as an automatic user turn.
    void resumeInThread(const std::optional<QString> &threadId, const QString &text);
private:
    InsertedIds insertProposalMessage(const QString &threadId, const ChatPayload &payload);
    void persistPayloadBytes(const QString &messageId, QByteArray bytes);
    // Cards whose apply runs, so a second approve is refused even after a sync replaced the message.
    QSet<QString> m_applyingMessageIds;

public:
    // --- proposals: sending, vault, integrations, approvals, tasks, skills, reply target
    // Sends an approved delegation draft through its channel's plugin; nothing when the draft is
    // gone, unreadable, or already sending or sent.
    QCoro::Task<std::optional<PluginDispatch::Result>> sendDraft(QString messageId, ProposalApproval approval,
                                                                 bool overrideUnverified);
    // The password and the one-time-code key go into the vault request only.
    QCoro::Task<ProposalStatus> applyVaultRequestProposal(QString messageId, QString username, QString password,
                                                          std::optional<QString> totpSecret);
    // The secret goes into the connection request only.
    QCoro::Task<ProposalStatus> applyConnectIntegrationProposal(QString messageId, QString secret);
    QCoro::Task<ProposalStatus> applyIntegrationWriteProposal(QString messageId);
    void submitApprovalRequest(const QString &messageId, const ApprovalEdits &edits);
    void togglePersonalTaskComplete(const QString &messageId);
    std::pair<QString, QString> insertSaveSkillProposal(const QString &threadId, const QString &reason,
                                                        const QString &sourceSessionId,
                                                        const std::optional<QString> &anchorMessageId);
    QCoro::Task<void> applySaveSkillProposal(QString messageId, QString name, QString description,
                                             QString instructions, QStringList triggers);
    void pickReplyTarget(const QString &messageId, qsizetype index);

private:
    // The message's payload as P; none when the message is gone or its payload does not decode.
    template <typename P>
    std::optional<P> loadedPayload(const QString &messageId) const
    {
        const ChatMessage *message = findMessage(messageId);
        if (!message || !message->payload)
            return std::nullopt;
        return ProposalPayloadKinds::decodeAs<P>(*message->payload);
    }
    // The thread of a loaded message.
    std::optional<QString> threadOf(const QString &messageId) const
    {
        const ChatMessage *message = findMessage(messageId);
        return message ? std::optional<QString>(message->sessionId) : std::nullopt;
    }
    // The opening of a card's own backend write: its payload, admitted by the send gate (held until
    // the caller ends it) and stored executing; or, when the card is gone, unreadable, in flight or
    // done, the status to answer at once.
    template <typename P>
    std::variant<P, ProposalStatus> beginCardWrite(const QString &messageId)
    {
        std::optional<P> payload = loadedPayload<P>(messageId);
        if (!payload)
            return ProposalStatus::failed;
        switch (m_sendGate.admit(messageId, payload->status == ProposalStatus::applied)) {
        case SendAdmission::alreadySent:
            return ProposalStatus::applied;
        case SendAdmission::inFlight:
            return ProposalStatus::executing;
        case SendAdmission::proceed:
            break;
        }
        payload->status = ProposalStatus::executing;
        persistPayload(messageId, *payload);
        return std::move(*payload);
    }
    void resumeAfterConnect(const QString &connectionName, const std::optional<QString> &objective,
                            const std::optional<QString> &originatingThreadId);
    QCoro::Task<void> distillSuggestion(QString messageId);

Q_SIGNALS:
    void threadsChanged();
    void messagesChanged();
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
    struct TurnRun;

    // --- construction, account reload and the pull loop
    void ensureAssistantThread();
    void ensureCatchupSession();
    void loadAllMessages();
    void reloadForAccountChange();
    void startBackgroundWork();
    static QCoro::Task<void> pullLoop(QPointer<ChatViewModel> self, CancellationToken token);
    static QCoro::Task<void> pullOnce(QPointer<ChatViewModel> self);
    static QCoro::Task<void> seedDefaults();

    // --- shared local-first writes: into the published list by id, into the store (failure
    // ignored), then uploaded through m_messageUploads (in order per id; failure ignored)
    // Replaces the message with that id in place; false (and nothing written) when it is gone.
    bool writeBackMessage(const ChatMessage &message);
    void saveMessageLocally(const ChatMessage &message) const;
    void uploadMessageDetached(const ChatMessage &message);
    // writeBack + save + upload; false when the message is no longer loaded.
    bool persistMessage(const ChatMessage &message);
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
    const ChatMessage *findMessage(const QString &messageId) const;
    qsizetype threadIndex(const QString &threadId) const;
    // The one way to change messages in place: the cache empties and messagesChanged follows.
    void editMessages(const std::function<void(QList<ChatMessage> &)> &edit);
    void setTurnQueue(TurnQueue queue);
    void saveCancelledTurns() const;
    static QCoro::Task<void> uploadThread(std::shared_ptr<ChatSyncService> sync, ChatSession thread);

    // --- sending and the turn queue
    void appendAndPersist(const ChatMessage &message) override;
    void trimInMemoryIfNeeded(const QString &threadId);
    void startTurn(const QString &threadId, const QStringList &batchIds, const QStringList &attachmentIds);
    void drainQueue(const QString &threadId, const QString &finishing);

    // --- streaming a reply
    static QCoro::Task<void> runTurn(QPointer<ChatViewModel> self, QString threadId, QStringList attachmentIds,
                                     std::optional<QString> userMessageId, QStringList batchIds,
                                     CancellationToken token);
    QCoro::Task<void> streamAssistantReply(QString threadId, QStringList attachmentIds,
                                           std::optional<QString> userMessageId, QStringList batchIds,
                                           CancellationToken token);
    // Where the message with that id stands, trying `hint` first; -1 when it is gone.
    qsizetype locateMessage(const QString &messageId, qsizetype &hint) const;
    // False when the event ended the turn.
    bool handleStreamEvent(TurnRun &run, const ChatStreamEvent &event);
    void handleThrownError(TurnRun &run, const std::exception_ptr &thrown, const CancellationToken &token);
    // The placeholder fails: what streamed stays, with the notice after it.
    void failReply(TurnRun &run, const QString &notice);
    // False when the reply ended the turn (a raw error, a silenced turn).
    bool finishReply(TurnRun &run, const ActionInterception::InterceptResult &result, const QString &rawBody,
                     const QStringList &extractedIds);
    // Every end of a turn: releases a waiting voice handler, drops the record, drains the queue.
    void endTurn(const TurnRun &run);
    void applyWorkStep(const QString &placeholderId, const std::optional<QJsonObject> &toolUse,
                       const std::optional<QJsonObject> &toolResult);
    std::optional<ChatStreamingClient::AttachmentBytes> attachmentBytesForStreaming(const QString &fileId) const;
    AttachmentCache attachmentCache() const;
    std::optional<QString> projectContextLine(const QString &threadId) const;

    // --- cancelled and interrupted turns
    // Takes the id out of the turn queue; false when it was not queued.
    bool unqueue(const QString &messageId);
    // The running turn whose batch holds the id, with its key, taken out of the record with its stream
    // cancelled; none when no turn answers the id.
    std::optional<std::pair<QString, InFlightTurn>> stopTurnAnswering(const QString &messageId);
    bool markCancelled(const QStringList &ids);
    void settleCancelledPlaceholder(const QString &placeholderId, const std::optional<QString> &userMessageId);
    void clearLiveStatus(const QString &placeholderId, bool aborted);
    QList<ChatMessage> restampCancelled(QList<ChatMessage> messages) const;
    void settleInterruptedTurns();

    // --- Server pull, thread management, projects, task metadata, catch-up drafts, approval items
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
    void mutateTaskMeta(const QString &messageId, const std::function<void(std::optional<TaskMeta> &)> &mutate);
    void mutateApproval(const QString &messageId, const std::function<void(ApprovalRequestPayload &)> &change);
    static ApprovalRequestPayload merging(ApprovalRequestPayload payload, const ApprovalEdits &edits);

    // --- state, in the order of the chat's state table
    QList<ChatSession> m_threads;
    QList<ChatMessage> m_messages;
    mutable QHash<QString, QList<ChatMessage>> m_messagesByThreadCache;
    LiveStatusMap m_liveStatus;
    WorkStepsMap m_workSteps;
    QString m_currentThreadId = ChatSession::assistantId;
    ComposerState *m_composer = nullptr; // parent: this
    // The staged list, isUploadingAttachment, pendingUploadCount and attachmentError live here.
    AttachmentStaging *m_staging = nullptr; // parent: this
    IMessageCatchupStatus m_imessageCatchupStatus = IMessageCatchupStatus::ran;
    AppView m_activeView = AppView::thread;
    ChatStore *m_store = nullptr;
    std::shared_ptr<ChatSyncService> m_sync;
    MessageUploadQueue m_messageUploads = MessageUploadQueue::through(m_sync);
    // The attachment service is the staging object's (m_staging->attachments()).
    std::shared_ptr<ChatTurnSource> m_streaming;
    std::shared_ptr<ActionInterception> m_actionInterceptor;
    ActionPluginFactory::Make m_plugins;
    QMetaObject::Connection m_accountObserver;
    QMetaObject::Connection m_appActiveObserver;
    CancellationSource m_pullTimerTask;
    std::optional<ProjectSuggestion> m_projectSuggestion;
    bool m_showNewProjectSheet = false;
    ProjectSuggestionPolicy m_projectSuggestionPolicy;
    MessageDeletionTracker m_deletionTracker;
    std::optional<QString> m_messageDeleteError;
    std::optional<qint64> m_cachedCatchupDraftsKey;
    std::optional<QList<std::pair<ChatMessage, CatchupDraftPayload>>> m_cachedCatchupDrafts;
    SendInFlightGate m_sendGate;
    std::optional<QDateTime> m_lastIMessageAutoScanAt;
    bool m_imessageScanInFlight = false;
    std::optional<CancellationSource> m_imessageScheduleTask;
    QHash<QString, InFlightTurn> m_inFlightTurns;
    TurnQueue m_turnQueue;
    qint64 m_catchupSendsInFlight = 0;
    CancelledTurnIds m_cancelledTurns;
    QSet<QString> m_editingMessageIds;
    std::optional<QString> m_revealMessageId;
    QSet<QString> m_redeemsInFlight;

    Defaults *m_defaults = nullptr;
};

} // namespace quillstead
