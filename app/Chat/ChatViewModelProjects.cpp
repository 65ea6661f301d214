/*
 * Lists and creates project threads, and moves a user's message from the thread it was written in
 * to a project. A suggestion comes either from the router, asked after a send, or from a direct
 * handoff; both must pass the policy's shouldSurface before setProjectSuggestion shows them.
 * Confirming takes the message out of its old thread, opens the project and sends the text there,
 * while dismissing is recorded with the policy. The coroutines hold the view model through a
 * QPointer, because it may go while a request runs.
 */
#include "app/Chat/ChatViewModel.h"

#include "app/Chat/ChatStore.h"
#include "app/Chat/ChatSyncService.h"
#include "core/Chat/Transport/ProjectMovePlan.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"

#include <algorithm>

namespace quillstead {

namespace {

const QString handoffReason = QStringLiteral("You asked to continue this there.");

bool isClosed(const ChatSession &project)
{
    return project.status == ThreadStatus::closed;
}

} // namespace

// Returns copies, open projects first and the latest updated first within each group. An open
// project last touched a month ago therefore stands above a closed one touched today.
QList<ChatSession> ChatViewModel::projectThreads() const
{
    QList<ChatSession> projects;
    for (const ChatSession &thread : m_threads) {
        if (thread.isProject())
            projects.append(thread);
    }
    // The sort is stable, so projects with the same state and the same updatedAt keep their order
    // from m_threads.
    std::stable_sort(projects.begin(), projects.end(), [](const ChatSession &a, const ChatSession &b) {
        if (isClosed(a) != isClosed(b))
            return !isClosed(a);
        return a.updatedAt > b.updatedAt;
    });
    return projects;
}

std::optional<ChatSession> ChatViewModel::createProject(const QString &named)
{
    const QString title = named.trimmed();
    if (title.isEmpty())
        return std::nullopt;
    // The new thread has to be in the list before selectThread runs, which ignores an id it can't
    // find there.
    const ChatSession project = ChatSession::project(title);
    prependThread(project);
    uploadThreadDetached(project);
    selectThread(project.id);
    return project;
}

void ChatViewModel::presentProjectSuggestion(const QString &projectId, const QString &fromThreadId)
{
    // A handoff from a thread that is no longer on screen is dropped.
    if (fromThreadId != m_currentThreadId)
        return;
    const QList<ChatSession> projects = projectThreads();
    const auto project = std::find_if(projects.cbegin(), projects.cend(), [&](const ChatSession &candidate) {
        return candidate.id == projectId && !isClosed(candidate);
    });
    if (project == projects.cend())
        return;
    // A handoff has no router score, so it goes in with full confidence; the policy can still
    // refuse it.
    if (!m_projectSuggestionPolicy.shouldSurface(projectId, 1.0, fromThreadId, Clock::shared().now()))
        return;

    const QList<ChatMessage> shown = messages(fromThreadId);
    // Searched from the end, so the last user message in the thread is the one that would move.
    const auto trigger = std::find_if(shown.crbegin(), shown.crend(),
                                      [](const ChatMessage &message) { return message.role == MessageRole::user; });
    ProjectSuggestion suggestion;
    suggestion.projectId = project->id;
    suggestion.projectTitle = project->title;
    suggestion.reason = handoffReason;
    suggestion.fromThreadId = fromThreadId;
    // Without a user message both trigger fields stay empty, and confirming then only opens the
    // project.
    if (trigger != shown.crend()) {
        suggestion.triggerText = trigger->body;
        suggestion.triggerMessageId = trigger->id;
    }
    suggestion.source = ProjectSuggestion::Source::agentHandoff;
    setProjectSuggestion(suggestion);
}

void ChatViewModel::confirmProjectSuggestion()
{
    if (!m_projectSuggestion)
        return;
    // Copied first, since the next line clears the member that the remaining steps still need.
    const ProjectSuggestion suggestion = *m_projectSuggestion;
    setProjectSuggestion(std::nullopt);
    takeMessageOutOfThread(suggestion.triggerMessageId, suggestion.fromThreadId);
    // send writes to the current thread, so the project is opened before the text goes out.
    selectThread(suggestion.projectId);
    const QString text = suggestion.triggerText.trimmed();
    if (text.isEmpty())
        return;
    // Not the user's own send, so the moved turn is not routed again.
    send(text, {}, false);
}

void ChatViewModel::dismissProjectSuggestion()
{
    if (!m_projectSuggestion)
        return;
    // Recorded before clearing, because both ids are read from the suggestion itself.
    m_projectSuggestionPolicy.recordDismissal(m_projectSuggestion->fromThreadId, m_projectSuggestion->projectId,
                                              Clock::shared().now());
    setProjectSuggestion(std::nullopt);
}

void ChatViewModel::maybeClassifyForProjectRouting(const QString &text, const QString &threadId,
                                                   const QString &messageId)
{
    std::optional<ChatSession> current;
    if (const qsizetype i = threadIndex(threadId); i >= 0)
        current = m_threads[i];
    QList<ChatSession> openProjects = projectThreads();
    // Closed projects are neither counted by the policy nor offered to the router.
    openProjects.removeIf(isClosed);
    const QDateTime now = Clock::shared().now();
    if (!m_projectSuggestionPolicy.shouldClassify(text, current, openProjects.size(), m_projectSuggestion.has_value(),
                                                  now))
        return;
    // Counted before the call, so a failing router is not asked again at once.
    m_projectSuggestionPolicy.recordClassify(now);
    // Runs detached, so the send that led here does not wait for the router.
    detach(classifyForProjectRouting(QPointer<ChatViewModel>(this), text, threadId, messageId, openProjects),
           "ChatViewModel.routeProject");
}

// Takes its arguments by value: it goes on after the caller has returned, when references to the
// caller's strings could be dead.
QCoro::Task<void> ChatViewModel::classifyForProjectRouting(QPointer<ChatViewModel> self, QString text, QString threadId,
                                                           QString messageId, QList<ChatSession> openProjects)
{
    if (!self)
        co_return;
    QList<RouteProjectCandidate> candidates;
    for (const ChatSession &project : std::as_const(openProjects))
        candidates.append({project.id, project.title, project.updatedAt});
    RouteProjectResult result;
    try {
        result = co_await self->m_sync->routeProject(text, threadId, candidates);
    } catch (...) {
        // A failed request just means no suggestion; the user sees no error.
        co_return;
    }
    // The user may have moved on while the router thought.
    if (!self || self->m_currentThreadId != threadId)
        co_return;
    // The loop below dereferences suggestedProjectId, so this check has to refuse a result without
    // one.
    if (!self->m_projectSuggestionPolicy.shouldSurface(result.suggestedProjectId, result.confidence, threadId,
                                                       Clock::shared().now()))
        co_return;
    // Looked up in the present list, not in openProjects, which was copied before the wait. A
    // project deleted meanwhile matches nothing, and a renamed one shows its new title.
    for (const ChatSession &project : self->projectThreads()) {
        if (project.id != *result.suggestedProjectId)
            continue;
        self->setProjectSuggestion(ProjectSuggestion{project.id, project.title, result.reason, threadId, text,
                                                     messageId, ProjectSuggestion::Source::classifier});
        co_return;
    }
}

// Handles a message that still waits, one being answered and one already answered. An empty id
// changes nothing.
void ChatViewModel::takeMessageOutOfThread(const QString &messageId, const QString &threadId)
{
    if (messageId.isEmpty())
        return;
    m_turns->unqueue(messageId);

    std::optional<QString> placeholderId;
    if (const std::optional<std::pair<QString, InFlightTurn>> stopped = m_turns->stopTurnAnswering(messageId)) {
        const auto &[key, turn] = *stopped;
        // The stopped turn may have answered several messages at once. With a batch of a, b and c
        // where b moves, a and c are marked cancelled and b is left out.
        QStringList others = turn.batchIds;
        // The moved message is sent again in the project, so it is not marked cancelled here.
        others.removeAll(messageId);
        markCancelled(others);
        // Stopping the turn leaves its thread free, so messages waiting behind it get their turn
        // now.
        m_turns->drainQueue(turn.threadId, key);
        placeholderId = turn.placeholderId;
    }

    const QStringList doomed = ProjectMovePlan::doomedIds(m_threadStore.all(), messageId, threadId, placeholderId);
    if (doomed.isEmpty())
        return;
    // The rows go from the screen at once; the server is told afterwards in the background.
    dropMessages(threadId, QSet<QString>(doomed.cbegin(), doomed.cend()));
    detach(deleteMovedMessages(QPointer<ChatViewModel>(this), threadId, doomed), "ChatViewModel.moveToProject");
}

QCoro::Task<void> ChatViewModel::deleteMovedMessages(QPointer<ChatViewModel> self, QString threadId, QStringList ids)
{
    // Deletes go out one after another, and the view model is checked before each, since it may
    // have gone during the previous wait.
    for (const QString &id : ids) {
        if (!self)
            co_return;
        try {
            co_await self->m_sync->deleteMessage(threadId, id);
        } catch (...) {
            // The next id is still sent.
        }
    }
}

} // namespace quillstead
