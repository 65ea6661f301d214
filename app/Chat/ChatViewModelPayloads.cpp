/*
 * Gives the view model its catch-up, pane and send-failure functions. Most catch-up calls go
 * straight to m_catchup, which does the work and supplies the results, so there is little logic to
 * change here. The pane functions ask assistantGate first and then set the active view; the
 * helpers pane also starts two background refreshes. Linear send errors are turned into text for
 * the user.
 */
#include "app/Chat/ChatViewModel.h"

#include "app/Chat/ChatCatchup.h"
#include "app/Chat/ChatCatchupRegistrations.h"
#include "core/Actions/Send/SendClient.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/Logger.h"

namespace quillstead {

// MARK: - catch-up drafts

void ChatViewModel::updateCatchupDraft(const QString &messageId,
                                       const std::function<void(CatchupDraftPayload &)> &mutate)
{
    m_catchup->updateCatchupDraft(messageId, mutate);
}

void ChatViewModel::setCatchupDraftParts(CatchupDraftPayload &payload, const QStringList &parts)
{
    // Parts are kept only when there are at least two, while the draft text is always set from the
    // joined list. "Hi" and "See you at 5" give two parts and a two-line draft; "Hi" alone clears
    // draftParts and leaves the draft "Hi"; an empty list clears both.
    payload.draftParts = parts.size() >= 2 ? std::optional<QStringList>(parts) : std::nullopt;
    payload.setDraft(parts.join(QLatin1Char('\n')));
}

void ChatViewModel::recordIMessageDismissed(const QString &handle)
{
    m_catchup->recordIMessageDismissed(handle);
}

QHash<QString, QDateTime> ChatViewModel::loadIMessageDismissed() const
{
    return m_catchup->loadIMessageDismissed();
}

const QList<std::pair<ChatMessage, CatchupDraftPayload>> &ChatViewModel::catchupDrafts() const
{
    // Hands on a reference without copying, so a caller that needs the list to outlast a change of
    // the drafts must take its own copy.
    return m_catchup->catchupDrafts();
}

QCoro::Task<void> ChatViewModel::refreshCatchup()
{
    // The task is returned rather than awaited, so this function is no coroutine itself and the
    // caller awaits the work of m_catchup directly.
    return m_catchup->refreshCatchup();
}

QCoro::Task<bool> ChatViewModel::sendCatchupDraft(QString messageId)
{
    // The id is taken by value and moved on, so the task does not depend on a string the caller
    // may destroy while it is suspended.
    return m_catchup->sendCatchupDraft(std::move(messageId));
}

QCoro::Task<bool> ChatViewModel::voiceEditCatchupDraft(QString messageId, QString instruction)
{
    return m_catchup->voiceEditCatchupDraft(std::move(messageId), std::move(instruction));
}

QCoro::Task<bool> ChatViewModel::dismissCatchupDraft(QString messageId)
{
    return m_catchup->dismissCatchupDraft(std::move(messageId));
}

QCoro::Task<std::optional<QString>> ChatViewModel::showLessCatchupDraft(QString messageId)
{
    return m_catchup->showLessCatchupDraft(std::move(messageId));
}

void ChatViewModel::startIMessageCatchupSchedule()
{
    m_catchup->startIMessageCatchupSchedule();
}

QCoro::Task<void> ChatViewModel::runIMessageCatchup(bool force)
{
    return m_catchup->runIMessageCatchup(force);
}

void ChatViewModel::refreshIMessageCatchupStatus()
{
    m_catchup->refreshIMessageCatchupStatus();
}

void ChatViewModel::clearTransientIMessageDrafts(const QSet<QString> &keepingHandles)
{
    m_catchup->clearTransientIMessageDrafts(keepingHandles);
}

QHash<QString, double> ChatViewModel::pendingLocalIMessageLastAtByHandle() const
{
    return m_catchup->pendingLocalIMessageLastAtByHandle();
}

IMessageCatchupStatus ChatViewModel::imessageCatchupStatus() const
{
    return m_catchup->imessageCatchupStatus();
}

qint64 ChatViewModel::catchupSendsInFlight() const
{
    return m_catchup->catchupSendsInFlight();
}

// MARK: - panes

void ChatViewModel::selectCatchup()
{
    // A gate that answers true keeps the current view; with no gate set the switch goes ahead.
    if (assistantGate && assistantGate())
        return;
    // Worked out for the log line only; the view changes with or without a catch-up session.
    bool hasCatchupSession = false;
    for (const ChatSession &thread : m_threads)
        hasCatchupSession = hasCatchupSession || thread.isCatchup();
    qCInfo(Log::catchup, "selectCatchup called. current threads.count=%lld, messages.count=%lld, hasCatchupSession=%d",
           qlonglong(m_threads.size()), qlonglong(m_threadStore.all().size()), int(hasCatchupSession));
    setActiveView(AppView::catchup);
}

void ChatViewModel::selectReminders()
{
    if (assistantGate && assistantGate())
        return;
    qCInfo(Log::catchup, "selectReminders called");
    setActiveView(AppView::reminders);
}

void ChatViewModel::selectTasks()
{
    if (assistantGate && assistantGate())
        return;
    qCInfo(Log::catchup, "selectTasks called");
    setActiveView(AppView::tasks);
}

namespace {

QCoro::Task<void> refreshSkills()
{
    // With no shared instance registered the task simply finishes, so the pane can open without
    // that service.
    if (SkillsRefresh *skills = SharedInstance<SkillsRefresh>::find())
        co_await skills->refresh();
}

QCoro::Task<void> refreshScheduledJobs()
{
    if (ScheduledJobs *jobs = SharedInstance<ScheduledJobs>::find())
        co_await jobs->refresh();
}

} // namespace

void ChatViewModel::selectHelpers()
{
    if (assistantGate && assistantGate())
        return;
    qCInfo(Log::catchup, "selectHelpers called");
    // The view changes before the refreshes start, and they are detached, so the pane does not
    // wait for them to finish.
    setActiveView(AppView::helpers);
    detach(refreshSkills(), "ChatViewModel.selectHelpers.skills");
    detach(refreshScheduledJobs(), "ChatViewModel.selectHelpers.jobs");
}

QString ChatViewModel::linearSendFailureCopy(const std::exception_ptr &error)
{
    using Kind = SendClient::SendError::Kind;
    // An exception_ptr can only be inspected by throwing it again. The null check is needed
    // because rethrowing a null pointer is undefined behaviour.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const SendClient::SendError &sendError) {
        switch (sendError.kind()) {
        case Kind::notSignedIn:
            return QStringLiteral("You're signed out — sign in again to send.");
        case Kind::recipientNotAllowed:
            return QStringLiteral("Linear refused this reply target.");
        case Kind::draftTooLarge:
            return QStringLiteral("That reply is too long for Linear.");
        case Kind::http:
            // Only status 404 is read as a missing connection; a 500, for example, breaks out to
            // the general text.
            if (sendError.status() == 404)
                return QStringLiteral("Linear isn't connected — reconnect it on the Integrations page.");
            break;
        default:
            break;
        }
    } catch (...) {
    }
    // Reached by a null error, an exception of another type, and the send error kinds or HTTP
    // statuses without their own text, so the user always gets a message.
    return QStringLiteral("Couldn't post to Linear — try again.");
}

} // namespace quillstead
