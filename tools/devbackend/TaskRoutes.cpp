/*
 * Serves the listing of a provider's assigned tasks and the completing of one, with answers picked
 * per provider from two maps of scripts. The listing is always built from the same two-task
 * fixture, and completing a task changes no state, so a later listing still shows it. Handlers
 * copy their script under the mutex and answer after releasing it. A script stays in force until
 * it is replaced, except unauthorizedOnce, which becomes live after one use.
 */
#include "tools/devbackend/TaskRoutes.h"

#include "tools/devbackend/TransportRouteSupport.h"

#include <QJsonArray>

#include <chrono>
#include <thread>

namespace quillstead::devbackend {

namespace {

using namespace transport;

// Both maps are keyed by provider. A provider without an entry gets the defaults: the live answer
// with no delay, and done.
struct TaskState
{
    std::mutex mutex;
    std::map<QString, AssignedTasksScript> assigned;
    std::map<QString, CompleteTaskScript> completions;
};

PerBackend<TaskState> g_tasks;

void assignedTasks(const std::shared_ptr<TaskState> &state, const httplib::Request &request, httplib::Response &response)
{
    if (!hasBearer(request))
        return replyError(response, 401, QStringLiteral("missing bearer token"));
    // The route pattern captures lower-case letters, digits and hyphens only, and the map compares
    // exactly, so a script stored under a name with capitals is never found.
    const QString provider = QString::fromStdString(request.matches[1].str());
    AssignedTasksScript script;
    {
        std::lock_guard lock(state->mutex);
        if (const auto found = state->assigned.find(provider); found != state->assigned.end()) {
            // Copied before the entry is changed, so this request still gets the 401 and the next
            // one the live answer. Only the answer is rewritten: with delayMs 200, the 401 and the
            // live answer after it both wait 200 ms.
            script = found->second;
            if (script.answer == AssignedTasksScript::Answer::unauthorizedOnce)
                found->second.answer = AssignedTasksScript::Answer::live;
        }
    }
    // Sleeps with the mutex released; holding it would make requests for other providers wait too
    // and defeat the delay.
    if (script.delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(script.delayMs));
    const QJsonArray tasks = assignedTasksFixture(provider);
    // There is no default, and each case returns. A new enumerator needs its own case, or the
    // function ends without filling the response.
    switch (script.answer) {
    case AssignedTasksScript::Answer::live:
        return DevBackend::replyJson(response, 200, {{QStringLiteral("source"), QStringLiteral("live")},
                                                     {QStringLiteral("tasks"), tasks}});
    case AssignedTasksScript::Answer::partial:
        return DevBackend::replyJson(response, 200, {{QStringLiteral("source"), QStringLiteral("partial")},
                                                     {QStringLiteral("tasks"), QJsonArray{tasks.first()}}});
    case AssignedTasksScript::Answer::notConnected:
        // Still a 200, but with no "tasks" key at all, so a client has to look at "source" before
        // it reads the list.
        return DevBackend::replyJson(response, 200, {{QStringLiteral("source"), QStringLiteral("not_connected")}});
    case AssignedTasksScript::Answer::forbidden:
        return replyError(response, 403, QStringLiteral("reauth_required"));
    case AssignedTasksScript::Answer::unauthorizedOnce:
        return replyError(response, 401, QStringLiteral("token expired"));
    }
}

void completeTask(const std::shared_ptr<TaskState> &state, const httplib::Request &request, httplib::Response &response)
{
    if (!hasBearer(request))
        return replyError(response, 401, QStringLiteral("missing bearer token"));
    const auto body = jsonBody(request);
    // The id only has to be a string. It is not compared with the fixture, so an unknown id is
    // completed like a known one.
    if (!body || !body->value(u"id").isString())
        return replyError(response, 400, QStringLiteral("expected {\"id\"}"));
    const QString provider = QString::fromStdString(request.matches[1].str());
    CompleteTaskScript script = CompleteTaskScript::done;
    {
        std::lock_guard lock(state->mutex);
        // The entry is read and left in place, so a scripted serverError, for example, repeats on
        // each later request until another script replaces it.
        if (const auto found = state->completions.find(provider); found != state->completions.end())
            script = found->second;
    }
    switch (script) {
    case CompleteTaskScript::done:
        return DevBackend::replyJson(response, 200, {{QStringLiteral("ok"), true}});
    case CompleteTaskScript::already:
        return DevBackend::replyJson(response, 200, {{QStringLiteral("ok"), true}, {QStringLiteral("already"), true}});
    case CompleteTaskScript::notAssignedToYou:
        return replyError(response, 403, QStringLiteral("not_assigned_to_you"));
    case CompleteTaskScript::notConnected:
        return replyError(response, 404, QStringLiteral("not_connected"));
    case CompleteTaskScript::serverError:
        return replyError(response, 500, QStringLiteral("upstream failed"));
    }
}

} // namespace

QJsonArray assignedTasksFixture(const QString &provider)
{
    const QString upper = provider.toUpper();
    // The two records differ in their optional fields: the first gives its due date as a plain
    // day, the second as a time in UTC, and only the second has a context. For provider "abc" the
    // first has id "abc-task-1" and key "ABC-1". The partial answer sends just the first element,
    // so the order matters and the array must not be empty.
    return QJsonArray{
        QJsonObject{{QStringLiteral("provider"), provider},
                    {QStringLiteral("id"), provider + QStringLiteral("-task-1")},
                    {QStringLiteral("account"), QStringLiteral("sam@quillstead.test")},
                    {QStringLiteral("title"), QStringLiteral("Fix the sign-in redirect")},
                    {QStringLiteral("url"), QStringLiteral("https://%1.quillstead.test/t/1").arg(provider)},
                    {QStringLiteral("key"), upper + QStringLiteral("-1")},
                    {QStringLiteral("state"), QStringLiteral("In Progress")},
                    {QStringLiteral("priority"), 2},
                    {QStringLiteral("due_date"), QStringLiteral("2026-03-07")},
                    {QStringLiteral("updated_at"), QStringLiteral("2026-03-02T09:00:00Z")}},
        QJsonObject{{QStringLiteral("provider"), provider},
                    {QStringLiteral("id"), provider + QStringLiteral("-task-2")},
                    {QStringLiteral("title"), QStringLiteral("Review the onboarding copy")},
                    {QStringLiteral("context"), QJsonObject{{QStringLiteral("label"), QStringLiteral("Launch plan")},
                                                            {QStringLiteral("url"), QStringLiteral("https://docs.quillstead.test/launch")}}},
                    {QStringLiteral("due_at"), QStringLiteral("2026-03-05T17:00:00.000Z")}},
    };
}

void scriptAssignedTasks(DevBackend &backend, const QString &provider, AssignedTasksScript script)
{
    // Replaces the provider's earlier script, delay included; a default-constructed script brings
    // back the normal answer.
    g_tasks.with(backend, [&](TaskState &state) { state.assigned[provider] = script; });
}

void scriptCompleteTask(DevBackend &backend, const QString &provider, CompleteTaskScript script)
{
    g_tasks.with(backend, [&](TaskState &state) { state.completions[provider] = script; });
}

void registerTaskRoutes(DevBackend &backend)
{
    // The handlers hold the state by shared_ptr, so it lives at least as long as they do.
    const auto state = g_tasks.create(backend);
    backend.server().Get(R"(/integrations/([a-z0-9][a-z0-9-]*)/assigned-tasks)",
                         [state](const httplib::Request &q, httplib::Response &r) { assignedTasks(state, q, r); });
    backend.server().Post(R"(/integrations/([a-z0-9][a-z0-9-]*)/complete-task)",
                          [state](const httplib::Request &q, httplib::Response &r) { completeTask(state, q, r); });
}

} // namespace quillstead::devbackend
