/*
 * Builds one block of prompt text from the given sessions. The list is narrowed in steps: filtered
 * to open projects, sorted by last update, cut to maxListedProjects, then written as one bullet
 * per project. The same loop looks for the current thread among the listed projects and swaps the
 * closing sentence when it finds it.
 */
#include "app/Chat/ProjectContextPrompt.h"

#include "core/Chat/Model/ChatSession.h"

#include <algorithm>

namespace quillstead::ProjectContextPrompt {

std::optional<QString> systemLine(const QList<ChatSession> &projects, const QString &currentThreadId,
                                  [[maybe_unused]] const QDateTime &now, const QTimeZone &zone)
{
    QList<ChatSession> open;
    for (const ChatSession &session : projects) {
        if (session.isProject() && session.resolvedStatus() != ThreadStatus::closed)
            open.append(session);
    }
    if (open.isEmpty())
        return std::nullopt;
    std::stable_sort(open.begin(), open.end(),
                     [](const ChatSession &a, const ChatSession &b) { return a.updatedAt > b.updatedAt; });
    // Cutting after the sort drops the least recently updated projects: of 45 open ones the newest
    // 30 stay. The min is needed because first() must not be asked for more than the list holds.
    open = open.first(std::min(open.size(), maxListedProjects));

    QStringList lines;
    QString sentence = QStringLiteral("This is the user's main Chief of Staff thread, not a project.");
    for (const ChatSession &project : open) {
        // The three-value arg() fills the markers in one pass, so a title containing "%2" is not
        // expanded again. The zone can move the date: 23:30 UTC on the 4th reads as the 5th at
        // UTC+2.
        lines.append(QStringLiteral("- \"%1\" (project_id: %2, last active %3)")
                         .arg(project.title, project.id, project.updatedAt.toTimeZone(zone).toString(u"yyyy-MM-dd")));
        if (project.id == currentThreadId)
            sentence = QStringLiteral("This conversation IS the project \"%1\".").arg(project.title);
    }
    return QStringLiteral("The user keeps named projects — separate long-lived threads, each holding one project's "
                          "whole conversation and context. Their open projects:\n")
        + lines.join(u'\n') + u'\n' + sentence + u'\n'
        + QStringLiteral(
               "When the user EXPLICITLY asks to continue or file the current work in one of those projects (\"put "
               "this in the website project\", \"continue this in my Q3 project\"), emit <project_handoff "
               "project_id=\"THE_ID\"/> on its own line, then answer normally. The app turns the tag into a switch "
               "the user confirms — never claim you already moved anything, and never emit the tag on a guess: "
               "explicit asks only.");
}

} // namespace quillstead::ProjectContextPrompt
