/*
 * Serves both upload routes with one shared handler and keeps, for each route, what arrived and
 * what is scripted to happen next. A request is recorded first, waits while its route is held, has
 * its manifest hash checked and then takes a queued failure if there is one. One mutex guards both
 * routes, because server threads and the control functions reach the state at the same time.
 * Registration creates that state, so it comes before the control functions.
 */
#include "tools/devbackend/LocalSourcesRoutes.h"

#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/TransportRouteSupport.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace quillstead::devbackend {

namespace {

using namespace transport;

struct RouteState
{
    QList<QJsonObject> bodies;
    QList<QString> tokens;
    // Status and body text, used up from the front, one per request that passes the checks.
    std::deque<std::pair<int, std::string>> failures;
    bool held = false;
};

struct LocalSourcesState
{
    std::mutex mutex;
    // Shared by both routes: a waiter woken for the other route finds its own flag still held and
    // goes on waiting.
    std::condition_variable released;
    std::map<LocalSourcesRoute, RouteState> routes;
};

PerBackend<LocalSourcesState> g_localSources;

void answer(LocalSourcesState &state, LocalSourcesRoute route, const httplib::Request &request,
            httplib::Response &response)
{
    std::unique_lock lock(state.mutex);
    RouteState &here = state.routes[route];
    // Recorded before the check, so a refused request leaves a token entry but no body, and the
    // two lists can differ in length.
    here.tokens.append(QString::fromStdString(request.get_header_value("Authorization")));
    if (!hasBearer(request)) {
        replyError(response, 401, QStringLiteral("missing bearer token"));
        return;
    }
    const std::optional<QJsonObject> body = jsonBody(request);
    here.bodies.append(body.value_or(QJsonObject()));
    // The server thread waits here; a stopping server releases it through holdLocalSourcesSync(false).
    state.released.wait(lock, [&] { return !state.routes[route].held; });
    if (!body || !body->value(u"manifest_hash").isString()) {
        replyError(response, 400, QStringLiteral("a sync needs a manifest_hash"));
        return;
    }
    // Read after the wait, which gives up the mutex meanwhile, so a failure queued during a hold
    // still reaches the waiting request. A 400 above leaves the queue untouched.
    std::deque<std::pair<int, std::string>> &failures = state.routes[route].failures;
    if (!failures.empty()) {
        const auto [status, text] = failures.front();
        failures.pop_front();
        response.status = status;
        response.set_content(text, "text/plain");
        return;
    }
    DevBackend::replyJson(response, 200, {{QStringLiteral("ok"), true}});
}

} // namespace

void registerLocalSourcesRoutes(DevBackend &backend)
{
    const auto state = g_localSources.create(backend);
    httplib::Server &server = backend.server();
    server.Post("/v1/calendar/local/sync", [state](const httplib::Request &request, httplib::Response &response) {
        answer(*state, LocalSourcesRoute::calendar, request, response);
    });
    server.Post("/v1/reminders/sync", [state](const httplib::Request &request, httplib::Response &response) {
        answer(*state, LocalSourcesRoute::reminders, request, response);
    });
}

void failLocalSourcesSyncOnce(DevBackend &backend, LocalSourcesRoute route, int status, const std::string &text)
{
    LocalSourcesState &state = *g_localSources.of(backend);
    std::lock_guard lock(state.mutex);
    state.routes[route].failures.emplace_back(status, text);
}

void holdLocalSourcesSync(DevBackend &backend, LocalSourcesRoute route, bool held)
{
    LocalSourcesState &state = *g_localSources.of(backend);
    {
        std::lock_guard lock(state.mutex);
        state.routes[route].held = held;
    }
    state.released.notify_all();
}

QList<QJsonObject> localSourcesSyncBodies(const DevBackend &backend, LocalSourcesRoute route)
{
    LocalSourcesState &state = *g_localSources.of(backend);
    std::lock_guard lock(state.mutex);
    return state.routes[route].bodies;
}

QList<QString> localSourcesSyncTokens(const DevBackend &backend, LocalSourcesRoute route)
{
    LocalSourcesState &state = *g_localSources.of(backend);
    std::lock_guard lock(state.mutex);
    return state.routes[route].tokens;
}

} // namespace quillstead::devbackend
