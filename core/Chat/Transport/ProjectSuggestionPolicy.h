#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <optional>

namespace quillstead {

struct ChatSession;

// When a sent message is worth a project-routing call, whether the router's answer is shown, and
// how long a dismissed suggestion stays quiet. A plain value the chat keeps and never saves.
class ProjectSuggestionPolicy
{
public:
    static constexpr qsizetype minTranscriptChars = 20;
    static constexpr double classifyDebounce = 20.0;      // seconds
    static constexpr double dismissalSuppression = 600.0; // seconds
    static constexpr double minConfidence = 0.7;

    // Routing needs a routable thread ("assistant" or a project), an open project, a text of 20
    // characters after trimming, no suggestion showing, and 20 s since the last call.
    bool shouldClassify(const QString &text, const std::optional<ChatSession> &currentThread,
                        qsizetype openProjectCount, bool suggestionShowing, const QDateTime &now) const;
    bool shouldClassify(const QString &text, bool threadIsRoutable, qsizetype openProjectCount, bool suggestionShowing,
                        const QDateTime &now) const;
    void recordClassify(const QDateTime &now) { m_lastClassifyAt = now; }

    bool shouldSurface(const std::optional<QString> &suggestedProjectId, double confidence,
                       const QString &currentThreadId, const QDateTime &now) const;
    void recordDismissal(const QString &threadId, const QString &projectId, const QDateTime &now);

    // "<thread>→<project>".
    static QString pairKey(const QString &threadId, const QString &projectId);

    const std::optional<QDateTime> &lastClassifyAt() const { return m_lastClassifyAt; }
    const QHash<QString, QDateTime> &suppressedPairs() const { return m_suppressedPairs; }

private:
    std::optional<QDateTime> m_lastClassifyAt;
    QHash<QString, QDateTime> m_suppressedPairs; // entries are never removed; old ones stop counting
};

} // namespace quillstead
