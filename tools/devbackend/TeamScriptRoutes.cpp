/*
 * Puts scripted answers in front of the billing team, referral and status routes through httplib's
 * pre-routing handler, which runs before a route is matched. Answers are queued under "METHOD
 * path", either by a call in the process or by a POST to the script route, and both feed the same
 * queues.
 */
#include "tools/devbackend/TeamScriptRoutes.h"

#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/Routes.h"
#include "tools/devbackend/TransportRouteSupport.h"

namespace quillstead::devbackend {

namespace {

struct TeamScripts
{
    std::mutex mutex; // PerBackend's convention; the answers lock themselves
    ScriptedAnswers answers;
};

transport::PerBackend<TeamScripts> g_teamScripts;

bool scriptable(const std::string &path)
{
    // A match at position 0 means the path starts with the prefix, so "/billing/team/x" counts as
    // well, while the status path below must match in full.
    for (const char *prefix : {"/billing/team", "/billing/referral"}) {
        if (path.rfind(prefix, 0) == 0)
            return true;
    }
    return path == "/billing/status";
}

} // namespace

void scriptTeamAnswers(DevBackend &backend, const std::string &route, std::vector<ScriptedAnswer> answers)
{
    if (const auto scripts = g_teamScripts.of(backend))
        scripts->answers.script(route, std::move(answers));
}

void registerTeamScriptRoutes(DevBackend &backend)
{
    auto scripts = g_teamScripts.create(backend);
    // Ahead of routing, so the stateful routes answer whatever is not scripted. The post-routing
    // handler still records every request.
    backend.server().set_pre_routing_handler([scripts](const httplib::Request &request, httplib::Response &response) {
        // The order matters: play comes last, so a request without a bearer uses up no answer and
        // goes on to its route. The path carries no query string, so a script keyed "GET
        // /billing/team" also answers that path with parameters.
        if (scriptable(request.path) && transport::hasBearer(request)
            && scripts->answers.play(request.method + ' ' + request.path, response))
            return httplib::Server::HandlerResponse::Handled;
        return httplib::Server::HandlerResponse::Unhandled;
    });

    // The same from outside the process: {"route": "GET /billing/team", "status": 200, "body": "..."}.
    backend.server().Post("/dev/team/script", [scripts](const httplib::Request &request, httplib::Response &response) {
        const auto body = transport::jsonBody(request);
        // A body that cannot be read gives an empty route and so the 400 below; past that check,
        // body is known to hold a value.
        const QString route = body ? body->value(QStringLiteral("route")).toString() : QString();
        const std::string path = route.section(u' ', 1).toStdString();
        if (route.section(u' ', 0, 0).isEmpty() || !scriptable(path))
            return transport::replyError(response, 400, QStringLiteral("route must be a team or referral route"));
        scripts->answers.script(route.toStdString(),
                                {{body->value(QStringLiteral("status")).toInt(200),
                                  body->value(QStringLiteral("body")).toString().toStdString()}});
        DevBackend::replyJson(response, 200, {{QStringLiteral("ok"), true}});
    });
}

} // namespace quillstead::devbackend
