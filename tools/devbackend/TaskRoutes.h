#pragma once

#include <QJsonArray>
#include <QString>

namespace quillstead::devbackend {

class DevBackend;

// The integrations API's external tasks: GET "/integrations/<p>/assigned-tasks" (unless scripted
// {"source":"live","tasks":[two tasks of p]}) and POST "/integrations/<p>/complete-task" with
// {"id", "account"?} (unless scripted {"ok":true}). 401 without a bearer token.
void registerTaskRoutes(DevBackend &backend);

struct AssignedTasksScript
{
    enum class Answer {
        live,             // the two tasks
        partial,          // "partial" with the first task only
        notConnected,     // "not_connected"
        forbidden,        // 403
        unauthorizedOnce, // 401, then live
    };
    Answer answer = Answer::live;
    // Before answering, so another provider can answer first.
    int delayMs = 0;
};
void scriptAssignedTasks(DevBackend &backend, const QString &provider, AssignedTasksScript script);

enum class CompleteTaskScript { done, already, notAssignedToYou, notConnected, serverError };
void scriptCompleteTask(DevBackend &backend, const QString &provider, CompleteTaskScript script);

// The tasks the stand-in lists for a provider.
QJsonArray assignedTasksFixture(const QString &provider);

} // namespace quillstead::devbackend
