/*
 * Binds a chat view model to the conversation pane: changes in the model are pushed into the pane
 * as values, and the pane's signals are turned into calls on the model. A factory builds the pane
 * with its row services and cards, then attaches a binder that the pane owns. The binder's
 * constructor first connects both directions, then pushes the current state once, since signals
 * report only later changes. After that, the pane's own thread id decides which messages are
 * pushed and whether a thread change is a switch.
 */
#include "app/Main/Thread/ThreadPaneBinder.h"

#include "app/Main/Design/ThumbnailLoading.h"

#include "app/Chat/AttachmentService.h"
#include "app/Chat/AttachmentStaging.h"
#include "app/Chat/ChatViewModel.h"
#include "app/Chat/ComposerState.h"
#include "app/Main/Thread/AttachmentFiles.h"
#include "app/Main/Thread/Cards/ChatCardActions.h"
#include "app/Main/Thread/Cards/LiveCardServices.h"
#include "app/Main/Thread/MessageRowRules.h"
#include "app/Main/Thread/ThreadPane.h"
#include "core/Actions/Policy/EffectivePolicyStore.h"
#include "core/Services/Async/Async.h"

namespace quillstead {

namespace {

// Without a managed policy deletion is allowed whatever memberDelete says; the flag counts only
// when managed is set.
bool deletionAllowed()
{
    const EffectivePolicy &policy = EffectivePolicyStore::shared().policy();
    return !policy.managed || policy.policy.memberDelete;
}

// Both parameters are taken by value, so they live in the coroutine's frame while it is suspended.
// A staging object that is already gone gives nullopt instead of a call.
QCoro::Task<std::optional<QString>> cachedPath(QPointer<AttachmentStaging> staging, QString fileId)
{
    if (!staging)
        co_return std::nullopt;
    co_return co_await staging->attachments().ensureCached(std::move(fileId));
}

} // namespace

// Without staging only the thumbnail loader is filled in, and the other attachment services keep
// their defaults.
MessageRowServices ThreadPaneBinder::servicesFor(ChatViewModel &vm)
{
    MessageRowServices services;
    services.attachments.thumbnails = sharedThumbnailLoader();
    AttachmentStaging *staging = vm.staging();
    if (!staging)
        return services;
    // The callbacks may outlive the staging object, so they hold a guarded pointer and test it at
    // each call.
    const QPointer<AttachmentStaging> guarded(staging);
    services.attachments.ensureCached = [guarded](QString fileId) { return cachedPath(guarded, std::move(fileId)); };
    services.attachments.meta = [guarded](QString fileId) -> std::optional<ChatAttachmentMeta> {
        return guarded ? guarded->attachmentMeta(fileId) : std::nullopt;
    };
    services.attachments.copiesRoot = AttachmentFiles::copiesFolder(staging->attachments().cacheDir());
    return services;
}

ThreadPane *ThreadPaneBinder::createPane(ChatViewModel &vm, QWidget *parent)
{
    // Made before the pane because the services handed to the pane's constructor already carry
    // this pointer.
    auto *cards = new ChatCardActions(vm); // parent: the pane, below
    MessageRowServices services = servicesFor(vm);
    services.cards = cards;
    services.cardServices = std::make_shared<LiveCardServices>();
    auto *pane = new ThreadPane(std::move(services), parent); // parent: the caller's
    cards->setParent(pane);
    new ThreadPaneBinder(vm, *pane); // parent: the pane
    return pane;
}

ThreadPaneBinder::ThreadPaneBinder(ChatViewModel &vm, ThreadPane &pane)
    : QObject(&pane)
    , m_vm(&vm)
    , m_pane(pane)
{
    // Both signals share one slot, which compares ids to tell a switch from an update of the open
    // thread.
    connect(&vm, &ChatViewModel::threadsChanged, this, &ThreadPaneBinder::pushThread);
    connect(&vm, &ChatViewModel::currentThreadIdChanged, this, &ThreadPaneBinder::pushThread);
    // Another thread's reply or card redraws nothing here.
    connect(&vm, &ChatViewModel::threadMessagesChanged, this, [this](const QString &threadId) {
        if (threadId == m_pane.thread().id)
            pushMessages();
    });
    connect(&vm, &ChatViewModel::liveStatusChanged, this, [this] { m_pane.setLiveStatus(m_vm->liveStatus()); });
    connect(&vm, &ChatViewModel::workStepsChanged, this, [this] { m_pane.setWorkSteps(m_vm->workSteps()); });
    connect(&vm, &ChatViewModel::turnQueueChanged, this, &ThreadPaneBinder::pushQueue);
    connect(&vm, &ChatViewModel::messageDeleteErrorChanged, this,
            [this] { m_pane.setDeleteError(m_vm->messageDeleteError()); });
    connect(&vm, &ChatViewModel::revealMessageIdChanged, this,
            [this] { m_pane.setRevealRequest(m_vm->revealMessageId()); });
    connect(&EffectivePolicyStore::shared(), &EffectivePolicyStore::policyChanged, this,
            [this] { m_pane.setDeletionAllowed(deletionAllowed()); });

    connect(&pane, &ThreadPane::deleteMessageRequested, this, [this](const ChatMessage &message) {
        if (m_vm)
            detach(m_vm->deleteMessage(message), "ThreadView.deleteMessage");
    });
    connect(&pane, &ThreadPane::removeQueuedRequested, this, [this](const ChatMessage &message) {
        // A message whose turn already started is no longer queued: nothing is deleted.
        if (m_vm && m_vm->turnQueue().isQueued(message.id))
            detach(m_vm->deleteMessage(message), "ThreadView.removeQueued");
    });
    connect(&pane, &ThreadPane::askAgainRequested, this, [this](const ChatMessage &failedReply) {
        if (!m_vm)
            return;
        // The question is looked up by the failed reply's id; if none is found, nothing is sent.
        if (const std::optional<QString> question = MessageRowRules::questionBefore(m_vm->messages(), failedReply.id))
            m_vm->send(*question, {}, true);
    });
    connect(&pane, &ThreadPane::filesDropped, this, [this](const QList<QUrl> &files) {
        if (m_vm && m_vm->staging())
            m_vm->staging()->attach(files);
    });
    // The request is held in the view model, so it is cleared there; otherwise a binder made later
    // would push it again from its constructor.
    connect(&pane, &ThreadPane::revealHandled, this, [this] {
        if (m_vm)
            m_vm->setRevealMessageId(std::nullopt);
    });
    connect(&pane, &ThreadPane::deleteErrorDismissed, this, [this] {
        if (m_vm)
            m_vm->setMessageDeleteError(std::nullopt);
    });
    connect(&pane, &ThreadPane::openScreenRequested, this, [this](FrontDoor::Screen screen) {
        if (!m_vm)
            return;
        using View = ChatViewModel::AppView;
        // Indexed by the screen's integer value, so the order must follow FrontDoor::Screen: value
        // 2 opens reminders. A new screen needs its entry here too.
        static constexpr View views[] = {View::catchup, View::tasks, View::reminders, View::helpers};
        m_vm->setActiveView(views[int(screen)]);
    });
    connect(&pane, &ThreadPane::composerFillRequested, this, [this](const QString &text) {
        if (m_vm)
            m_vm->composer().setText(text);
    });
    connect(&pane, &ThreadPane::suggestionSent, this, [this](const QString &text) {
        if (!m_vm)
            return;
        m_vm->send(text, {}, true);
    });
    // These connect straight to the view model and need no null test: Qt drops a connection when
    // either end is destroyed.
    connect(&pane, &ThreadPane::renameRequested, &vm, &ChatViewModel::renameThread);
    connect(&pane, &ThreadPane::pinRequested, &vm, &ChatViewModel::setPinned);
    connect(&pane, &ThreadPane::statusRequested, &vm, &ChatViewModel::setThreadStatus);
    connect(&pane, &ThreadPane::deleteThreadRequested, &vm, &ChatViewModel::deleteThread);
    connect(&pane, &ThreadPane::muteRequested, &vm, &ChatViewModel::setNotificationMute);
    connect(&pane, &ThreadPane::soundRequested, &vm, &ChatViewModel::setNotificationSound);

    m_pane.setDeletionAllowed(deletionAllowed());
    // Status, work steps and queue go in before the thread, so they are already set when its
    // messages arrive.
    m_pane.setLiveStatus(vm.liveStatus());
    m_pane.setWorkSteps(vm.workSteps());
    pushQueue();
    pushThread();
    m_pane.setDeleteError(vm.messageDeleteError());
    m_pane.setRevealRequest(vm.revealMessageId());
}

void ThreadPaneBinder::pushThread()
{
    if (!m_vm)
        return;
    const ChatSession thread = m_vm->currentThread();
    // A switch hands over the messages with the thread, so the new thread is not shown empty
    // first. For the same id, such as after a rename, only the session is passed and the messages
    // stay as they are.
    if (thread.id != m_pane.thread().id)
        m_pane.setThread(thread, m_vm->messages(thread.id));
    else
        m_pane.setThread(thread);
}

void ThreadPaneBinder::pushMessages()
{
    if (m_vm)
        m_pane.setMessages(m_vm->messages(m_pane.thread().id));
}

void ThreadPaneBinder::pushQueue()
{
    if (!m_vm)
        return;
    // Flattens the waiting lists into one set: [m1, m2] and [m3] become {m1, m2, m3}. An empty
    // queue pushes an empty set, which clears the earlier marks.
    QSet<QString> ids;
    for (const QStringList &waiting : m_vm->turnQueue().queued)
        ids.unite(QSet<QString>(waiting.cbegin(), waiting.cend()));
    m_pane.setQueuedIds(ids);
}

} // namespace quillstead
