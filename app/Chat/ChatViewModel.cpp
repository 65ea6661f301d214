/*
 * Builds the chat state of the signed-in account and keeps it current. Construction wires the
 * collaborators, loads threads and messages from the local store, and then pulls from the server:
 * once at start, again whenever the application becomes active, and on a 30-second loop. An
 * account change empties the state and repeats the load on the same object. History that cannot be
 * read for want of the chat key is flagged and added once the keychain settles. Messages, turns,
 * staging and catch-up live in owned objects, whose signals are relayed as this class's own.
 */
#include "app/Chat/ChatViewModel.h"

#include "app/Chat/AttachmentStaging.h"
#include "app/Chat/ChatCatchup.h"
#include "app/Chat/ChatInterceptionSide.h"
#include "app/Chat/ChatProposals.h"
#include "app/Chat/ChatStore.h"
#include "app/Chat/ChatSyncService.h"
#include "app/Chat/ComposerState.h"
#include "app/Services/Account/SeedDefaultsClient.h"
#include "app/Services/Diagnostics/PerfTrace.h"
#include "core/Chat/Store/ChatCrypto.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Keychain/KeychainStore.h"

#include <QGuiApplication>
#include <QMetaEnum>

#include <algorithm>

namespace quillstead {

namespace {

// Limits what is held in memory per thread at load; the store keeps the rest.
constexpr qsizetype loadCapPerThread = 200;
constexpr auto pullInterval = std::chrono::seconds(30);

const char *viewName(ChatViewModel::AppView view)
{
    return QMetaEnum::fromType<ChatViewModel::AppView>().valueToKey(int(view));
}

} // namespace

ChatViewModel::ChatViewModel(QObject *parent)
    : ChatViewModel(Collaborators{}, parent)
{
}

// Members are initialised in the order the header declares them, not in the order written here.
// That order matters: m_catchup dereferences m_store, m_defaults and m_proposals, and
// m_messageUploads is made from m_sync, so each must be declared after what it uses.
ChatViewModel::ChatViewModel(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_composer(new ComposerState(this))
    , m_staging(new AttachmentStaging([this] { return m_currentThreadId; },
                                      collaborators.attachmentCache.value_or(AttachmentCache()), this))
    , m_store(collaborators.store ? collaborators.store : &ChatStore::shared())
    , m_sync(collaborators.sync ? std::move(collaborators.sync) : std::make_shared<ChatSyncService>())
    , m_actionInterceptor(collaborators.interception ? std::move(collaborators.interception)
                                                     : std::make_shared<PassThroughActionInterception>())
    , m_defaults(collaborators.defaults ? collaborators.defaults : &Defaults::shared())
    , m_proposals(new ChatProposals(*this,
                                    collaborators.plugins ? std::move(collaborators.plugins)
                                                          : ActionPluginFactory::Make(ActionPluginFactory::make),
                                    this))
    , m_catchup(new ChatCatchup({*this, *m_store, m_sync, *m_defaults, *m_proposals}, this))
    , m_interceptionSide(std::make_unique<ChatInterceptionSide>(static_cast<ChatMessageAccess &>(*this), *m_proposals))
    , m_turns(std::make_unique<TurnRunner>(TurnRunner::Chat{
          this, static_cast<ChatMessageAccess &>(*this), m_threadStore, *m_staging,
          collaborators.streaming ? std::move(collaborators.streaming) : std::make_shared<StreamingClientTurnSource>(),
          m_actionInterceptor,
          [this](const QList<InsertedProposal> &proposals) { fireVoiceProposalHandler(proposals); },
          [this](bool waking) {
              // Looked up at the time of the call, because the coordinator installs the callback
              // after construction; until then a wake change is dropped.
              if (onWakeStatusChange)
                  onWakeStatusChange(waking);
          },
          [this](const QString &placeholderId, const std::optional<QString> &userMessageId) {
              settleCancelledPlaceholder(placeholderId, userMessageId);
          },
          [this](const QString &threadId, const QSet<QString> &ids) { dropMessages(threadId, ids); }}))
{
    connect(m_turns.get(), &TurnRunner::liveStatusChanged, this, &ChatViewModel::liveStatusChanged);
    connect(m_turns.get(), &TurnRunner::workStepsChanged, this, &ChatViewModel::workStepsChanged);
    connect(m_turns.get(), &TurnRunner::queueChanged, this, &ChatViewModel::turnQueueChanged);
    connect(&m_threadStore, &ThreadStore::changed, this, &ChatViewModel::messagesChanged);
    connect(&m_threadStore, &ThreadStore::threadChanged, this, &ChatViewModel::threadMessagesChanged);
    connect(m_catchup, &ChatCatchup::imessageCatchupStatusChanged, this, &ChatViewModel::imessageCatchupStatusChanged);
    connect(m_staging, &AttachmentStaging::stagedAttachmentsChanged, this, &ChatViewModel::stagedAttachmentsChanged);
    connect(m_staging, &AttachmentStaging::isUploadingAttachmentChanged, this,
            &ChatViewModel::isUploadingAttachmentChanged);
    connect(m_staging, &AttachmentStaging::attachmentErrorChanged, this, &ChatViewModel::attachmentErrorChanged);

    // The order counts. Threads come before messages because storedMessages() walks m_threads, and
    // the assistant thread comes before the catch-up session because the latter takes its place
    // right behind it. The first pull starts only after the local state stands.
    m_cancelledTurns = CancelledTurnIds::loadFromDefaults(*m_defaults);
    m_threads = m_store->listSessions();
    ensureAssistantThread();
    ensureCatchupSession();
    loadAllMessages();
    startBackgroundWork();

    // The history is read before the waiting messages are saved. The lambda may run when nothing
    // is waiting, and loadStoredHistoryIfUnread() then returns at once.
    connect(&KeychainStore::shared(), &KeychainStore::settled, this, [this] {
        loadStoredHistoryIfUnread();
        saveWhatWaitedForTheKey();
    });
    // Queued, so the reload runs later from the event loop and not in the middle of the notifier's
    // emit; direct listeners to the same change have finished by then.
    m_accountObserver = connect(&AccountScope::notifier(), &AccountScopeNotifier::changed, this,
                                &ChatViewModel::reloadForAccountChange, Qt::QueuedConnection);
    // With a plain QCoreApplication the cast gives null and there is no pull on activation.
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        m_appActiveObserver
            = connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
                  if (state == Qt::ApplicationActive)
                      detach(pullOnce(QPointer<ChatViewModel>(this)), "ChatViewModel.activePull");
              });
    }
    qCInfo(Log::chatSync, "polling task starting");
    // Started once per view model. The loop sleeps before its first pull, since
    // startBackgroundWork() has already started one.
    detach(pullLoop(QPointer<ChatViewModel>(this), m_pullTimerTask.token()), "ChatViewModel.pullLoop");
}

ChatViewModel::~ChatViewModel()
{
    // Disconnected by hand because QObject would do so only in its own destructor, after the
    // members of this class are gone. The loop's coroutine may outlive this object; the cancelled
    // token ends it.
    disconnect(m_accountObserver);
    disconnect(m_appActiveObserver);
    m_pullTimerTask.cancel();
}

// MARK: - construction, account reload and the pull loop

void ChatViewModel::startBackgroundWork()
{
    // Runs at construction and again after each account change. The loop is not started here, or
    // every account change would add another one.
    detach(pullOnce(QPointer<ChatViewModel>(this)), "ChatViewModel.pull");
    detach(seedDefaults(), "ChatViewModel.seed");
}

// Static with a QPointer copy, so the coroutine's frame holds no bare this pointer.
QCoro::Task<void> ChatViewModel::pullOnce(QPointer<ChatViewModel> self)
{
    if (self)
        co_await self->pullFromServer();
}

QCoro::Task<void> ChatViewModel::seedDefaults()
{
    co_await SeedDefaultsClient::shared().seed();
}

QCoro::Task<void> ChatViewModel::pullLoop(QPointer<ChatViewModel> self, CancellationToken token)
{
    long tick = 0;
    while (!token.isCancelled()) {
        co_await Clock::shared().sleep(pullInterval, token);
        // Checked again because the token may be cancelled during the sleep; a cancelled wait
        // counts no tick and starts no pull.
        if (token.isCancelled()) {
            qCInfo(Log::chatSync, "polling task cancelled at tick=%ld", tick);
            break;
        }
        ++tick;
        qCInfo(Log::chatSync, "polling tick=%ld", tick);
        // The view model may have gone during the sleep. The pull is awaited before the next
        // sleep, so this loop's pulls never overlap: a pull of 5 s puts the ticks 35 s apart.
        if (self)
            co_await self->pullFromServer();
    }
    qCInfo(Log::chatSync, "polling task exited at tick=%ld", tick);
}

void ChatViewModel::ensureAssistantThread()
{
    // Both branches leave the assistant thread first, either by sorting or by prepending, which
    // ensureCatchupSession() relies on.
    if (threadIndex(ChatSession::assistantId) >= 0)
        sortThreads();
    else
        prependThread(ChatSession::assistant());
    setCurrentThreadId(ChatSession::assistantId);
    setActiveView(AppView::thread);
    qCInfo(Log::catchup,
           "ensureAssistantThread: defaulted to Assistant thread (currentThreadId=assistant, activeView=.thread)");
}

void ChatViewModel::ensureCatchupSession()
{
    if (threadIndex(ChatSession::catchupId) >= 0) {
        qCInfo(Log::catchup, "ensureCatchupSession: catchup-default already present");
        return;
    }
    const ChatSession catchup = ChatSession::catchup();
    QList<ChatSession> threads = m_threads;
    const bool afterAssistant = !threads.isEmpty() && threads.first().isAssistant();
    // With [assistant, A] the result is [assistant, catchup, A]; without a leading assistant the
    // session goes to the front.
    threads.insert(afterAssistant ? 1 : 0, catchup);
    setThreads(std::move(threads));
    saveThreadLocally(catchup);
    qCInfo(Log::catchup, "ensureCatchupSession: created local catchup-default session");
}

// Sets `unread` to true when the key is missing but never resets it, so the caller passes false
// in. Other store errors skip the thread and leave the flag alone.
QList<ChatMessage> ChatViewModel::storedMessages(bool &unread) const
{
    try {
        // Before any message is read or written under the key: a key the history does not open is
        // not the one it was sealed with, and the history goes aside whole.
        m_store->setAsideHistoryTheKeyDoesNotOpen();
    } catch (const ChatCrypto::CryptoError &) {
        // Without the key no thread is tried: the result is empty and the caller can read again
        // later.
        unread = true;
        return {};
    } catch (const std::exception &) {
    }
    // Also reached when setting the history aside failed for a reason other than the key; the
    // threads are still read.
    QList<ChatMessage> loaded;
    for (const ChatSession &thread : std::as_const(m_threads)) {
        QList<ChatMessage> stored;
        try {
            stored = PerfTrace::measure("ChatStore.listMessages", 20,
                                        [&] { return m_store->listMessagesUnmeasured(thread.id); });
        } catch (const ChatCrypto::CryptoError &) {
            // One unreadable thread flags the whole load, yet the threads that could be read are
            // still returned.
            unread = true;
            continue;
        } catch (const std::exception &) {
            continue;
        }
        // With 250 stored messages the newest 200 are kept and the oldest 50 are left out. A
        // capped thread comes out newest first while a shorter one keeps the store's order, so the
        // result has no common order to rely on.
        if (stored.size() > loadCapPerThread) {
            std::stable_sort(stored.begin(), stored.end(),
                             [](const ChatMessage &a, const ChatMessage &b) { return a.createdAt > b.createdAt; });
            stored.resize(loadCapPerThread);
        }
        loaded.append(stored);
    }
    return loaded;
}

void ChatViewModel::loadAllMessages()
{
    bool unread = false;
    setMessages(storedMessages(unread));
    // Written on every load, so a load that succeeds also clears a flag left by the account
    // before.
    m_storedHistoryUnread = unread;
    if (unread)
        qCWarning(Log::chat,
                  "loadAllMessages: the chat key cannot be had yet — the stored history is read "
                  "once the keyring answers");
    settleInterruptedTurns();

    // These counts serve only the log line below.
    qsizetype inCatchup = 0;
    qsizetype catchupDrafts = 0;
    for (const ChatMessage &message : m_threadStore.all()) {
        if (message.sessionId != ChatSession::catchupId)
            continue;
        ++inCatchup;
        if (message.kind == MessageKind::catchupDraft)
            ++catchupDrafts;
    }
    qCInfo(Log::catchup, "loadAllMessages: total=%lld in_catchup_session=%lld of_kind_catchup_draft=%lld",
           qlonglong(m_threadStore.all().size()), qlonglong(inCatchup), qlonglong(catchupDrafts));
}

void ChatViewModel::loadStoredHistoryIfUnread()
{
    if (!m_storedHistoryUnread)
        return;
    // Starts a fresh read of all threads. If the key is still missing, a partial result is thrown
    // away and the member flag stays set for the next attempt.
    bool unread = false;
    QList<ChatMessage> stored = storedMessages(unread);
    if (unread)
        return; // the keyring cannot give the key yet: its next answer tries again
    m_storedHistoryUnread = false;
    // A copy shown already stays as it is: it came from the server, or changed in this run since.
    QSet<QString> shown;
    for (const ChatMessage &message : m_threadStore.all())
        shown.insert(message.id);
    // Prevents duplicate ids: with a, b and c stored and b already shown, only a and c are added.
    stored.removeIf([&](const ChatMessage &message) { return shown.contains(message.id); });
    qCInfo(Log::chat, "loadStoredHistoryIfUnread: the keyring answered — %lld stored messages added",
           qlonglong(stored.size()));
    // Nothing new means no append and no settling; the flag is already cleared, so the read is not
    // repeated.
    if (stored.isEmpty())
        return;
    m_threadStore.append(stored);
    // The late messages get the same settling that loadAllMessages() gives those it loads.
    settleInterruptedTurns();
}

// Everything of the old account is emptied before the new threads are read, so its messages are
// never listed beside them. The remaining steps follow the constructor's order; its connections
// and pull loop stay in place and are not set up again.
void ChatViewModel::reloadForAccountChange()
{
    setThreads({});
    setMessages({});
    m_turns->setQueue({});
    setCurrentThreadId(ChatSession::assistantId);
    setActiveView(AppView::thread);
    // The record, the staged files and a suggestion all belong to the account that was left.
    m_cancelledTurns = CancelledTurnIds::loadFromDefaults(*m_defaults);
    m_staging->clear();
    setProjectSuggestion(std::nullopt);
    setThreads(m_store->listSessions());
    ensureAssistantThread();
    ensureCatchupSession();
    loadAllMessages();
    startBackgroundWork();
}

// MARK: - published state

void ChatViewModel::setThreads(QList<ChatSession> threads)
{
    // Replaces the whole list and notifies even when the new one is equal. The other plain setters
    // below do the same, so a listener that writes back from its handler must break the cycle
    // itself.
    m_threads = std::move(threads);
    Q_EMIT threadsChanged();
}

void ChatViewModel::setMessages(QList<ChatMessage> messages)
{
    // Emits nothing itself: messagesChanged is relayed from the store's own signal, connected in
    // the constructor.
    m_threadStore.replaceAll(std::move(messages));
}

bool ChatViewModel::updateMessage(const QString &messageId, const std::function<void(ChatMessage &)> &change)
{
    return m_threadStore.update(messageId, change);
}

void ChatViewModel::appendMessages(const QList<ChatMessage> &messages)
{
    m_threadStore.append(messages);
}

void ChatViewModel::removeMessages(const std::function<bool(const ChatMessage &)> &drop)
{
    m_threadStore.removeIf(drop);
}

void ChatViewModel::setLiveStatus(LiveStatusMap liveStatus)
{
    // The map is kept by the turn runner, and the change comes back through its liveStatusChanged
    // signal.
    m_turns->setLiveStatus(std::move(liveStatus));
}

void ChatViewModel::setWorkSteps(WorkStepsMap workSteps)
{
    m_turns->setWorkSteps(std::move(workSteps));
}

void ChatViewModel::setCurrentThreadId(const QString &threadId)
{
    m_currentThreadId = threadId;
    Q_EMIT currentThreadIdChanged();
}

QList<ChatAttachment> ChatViewModel::stagedAttachments() const
{
    return m_staging->stagedAttachments();
}

void ChatViewModel::setStagedAttachments(const QList<ChatAttachment> &attachments)
{
    m_staging->setStagedAttachments(attachments);
}

bool ChatViewModel::isUploadingAttachment() const
{
    return m_staging->isUploadingAttachment();
}

std::optional<QString> ChatViewModel::attachmentError() const
{
    return m_staging->attachmentError();
}

void ChatViewModel::setAttachmentError(const std::optional<QString> &error)
{
    m_staging->setAttachmentError(error);
}

void ChatViewModel::setIMessageCatchupStatus(IMessageCatchupStatus status)
{
    m_catchup->setIMessageCatchupStatus(status);
}

void ChatViewModel::setActiveView(AppView view)
{
    const AppView old = m_activeView;
    m_activeView = view;
    qCInfo(Log::catchup, "activeView changed from=%s to=%s", viewName(old), viewName(view));
    Q_EMIT activeViewChanged();
}

void ChatViewModel::setProjectSuggestion(const std::optional<ProjectSuggestion> &suggestion)
{
    m_projectSuggestion = suggestion;
    Q_EMIT projectSuggestionChanged();
}

void ChatViewModel::setShowNewProjectSheet(bool show)
{
    m_showNewProjectSheet = show;
    Q_EMIT showNewProjectSheetChanged();
}

void ChatViewModel::setMessageDeleteError(const std::optional<QString> &error)
{
    m_messageDeleteError = error;
    Q_EMIT messageDeleteErrorChanged();
}

void ChatViewModel::setRevealMessageId(const std::optional<QString> &messageId)
{
    m_revealMessageId = messageId;
    Q_EMIT revealMessageIdChanged();
}

// MARK: - thread order

void ChatViewModel::sortThreads(QList<ChatSession> &threads)
{
    // An unset pin counts as not pinned. A pinned thread from last week therefore stands above an
    // unpinned one from today, and the assistant stands above both whatever its date. Threads
    // equal on all three keys keep their relative order.
    std::stable_sort(threads.begin(), threads.end(), [](const ChatSession &a, const ChatSession &b) {
        if (a.isAssistant() != b.isAssistant())
            return a.isAssistant();
        const bool aPinned = a.pinned.value_or(false);
        const bool bPinned = b.pinned.value_or(false);
        if (aPinned != bPinned)
            return aPinned;
        return a.updatedAt > b.updatedAt;
    });
}

void ChatViewModel::sortThreads()
{
    // Sorts a copy and publishes it in one step, so listeners get a single notification and never
    // see a half-sorted list.
    QList<ChatSession> threads = m_threads;
    sortThreads(threads);
    setThreads(std::move(threads));
}

QList<ChatMessage> ChatViewModel::messages(const QString &forThreadId) const
{
    return m_threadStore.ofThread(forThreadId);
}

} // namespace quillstead
