/*
 * Gates project suggestions at two points: shouldClassify() before the routing call and
 * shouldSurface() on its answer. Both only read the state. The debounce starts when
 * recordClassify() is called and the quiet period when recordDismissal() is called, so without
 * those calls the time limits have no effect.
 */
#include "core/Chat/Transport/ProjectSuggestionPolicy.h"

#include "core/Chat/Model/ChatModels.h"
#include "core/Services/Coding/Graphemes.h"

namespace quillstead {

namespace {
// Negative when later lies before earlier, so a clock set back keeps both time limits in force
// until it catches up.
double secondsBetween(const QDateTime &earlier, const QDateTime &later)
{
    return static_cast<double>(earlier.msecsTo(later)) / 1000.0;
}
} // namespace

bool ProjectSuggestionPolicy::shouldClassify(const QString &text, const std::optional<ChatSession> &currentThread,
                                             qsizetype openProjectCount, bool suggestionShowing,
                                             const QDateTime &now) const
{
    if (!currentThread)
        return false;
    const bool routable
        = currentThread->id == ChatSession::assistantId || currentThread->channel == ThreadChannel::project;
    return shouldClassify(text, routable, openProjectCount, suggestionShowing, now);
}

bool ProjectSuggestionPolicy::shouldClassify(const QString &text, bool threadIsRoutable, qsizetype openProjectCount,
                                             bool suggestionShowing, const QDateTime &now) const
{
    if (openProjectCount < 1 || !threadIsRoutable)
        return false;
    if (Graphemes::count(text.trimmed()) < minTranscriptChars)
        return false;
    if (suggestionShowing)
        return false;
    if (!m_lastClassifyAt)
        return true;
    // The fraction of a second counts: 19.999 s is refused, exactly 20 s is allowed.
    return secondsBetween(*m_lastClassifyAt, now) >= classifyDebounce;
}

bool ProjectSuggestionPolicy::shouldSurface(const std::optional<QString> &suggestedProjectId, double confidence,
                                            const QString &currentThreadId, const QDateTime &now) const
{
    if (!suggestedProjectId || suggestedProjectId->isEmpty())
        return false;
    if (*suggestedProjectId == currentThreadId)
        return false;
    if (confidence < minConfidence)
        return false;
    // The key joins thread and project, so a project dismissed in one thread can still be
    // suggested in another.
    const auto dismissed = m_suppressedPairs.constFind(pairKey(currentThreadId, *suggestedProjectId));
    if (dismissed != m_suppressedPairs.cend() && secondsBetween(*dismissed, now) < dismissalSuppression)
        return false;
    return true;
}

void ProjectSuggestionPolicy::recordDismissal(const QString &threadId, const QString &projectId, const QDateTime &now)
{
    // A repeated dismissal overwrites the stored time and starts the 600 s again.
    m_suppressedPairs.insert(pairKey(threadId, projectId), now);
}

QString ProjectSuggestionPolicy::pairKey(const QString &threadId, const QString &projectId)
{
    return threadId + QChar(0x2192) + projectId;
}

} // namespace quillstead
