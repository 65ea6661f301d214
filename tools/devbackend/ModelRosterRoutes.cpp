/*
 * Serves the model list from state that can be replaced or scripted over while the server runs. A
 * request is counted first, then offered to the scripted answers and the token check, and gets the
 * current list if neither answered it. Registration creates the state that the other functions
 * look up.
 */
#include "tools/devbackend/ModelRosterRoutes.h"

#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/TransportRouteSupport.h"

#include <QJsonObject>

namespace quillstead::devbackend {

namespace {

QJsonObject model(const char *id, const char *name, const char *description, int sortOrder, double input, double output)
{
    return {{QStringLiteral("id"), QLatin1String(id)},
            {QStringLiteral("displayName"), QLatin1String(name)},
            {QStringLiteral("description"), QLatin1String(description)},
            {QStringLiteral("sortOrder"), sortOrder},
            {QStringLiteral("ratesUsdPerMTok"),
             QJsonObject{{QStringLiteral("input"), input}, {QStringLiteral("output"), output}}}};
}

struct RosterState
{
    std::mutex mutex;
    // Not listed in display order: the sort orders run 2, 1, 3, so a client that ignores
    // "sortOrder" shows Opus before Sonnet.
    QJsonArray models{model("claude-opus-5", "Opus 5", "Deepest reasoning; slower and dearer", 2, 15, 75),
                      model("claude-sonnet-5", "Sonnet 5", "Balanced speed and depth", 1, 3, 15),
                      model("claude-haiku-5", "Haiku 5", "Fastest replies; lighter reasoning", 3, 1, 5)};
    int requests = 0;
    ScriptedAnswers scripted;
};

transport::PerBackend<RosterState> g_roster;

// The one route needs one key; scripting and playing must use the same one or the answers are
// never found.
const std::string rosterKey = "roster";

} // namespace

void setModelRoster(DevBackend &backend, QJsonArray models)
{
    g_roster.with(backend, [&models](RosterState &state) { state.models = std::move(models); });
}

void scriptModelRoster(DevBackend &backend, std::vector<ScriptedAnswer> answers)
{
    // Without a state for this backend the answers are dropped silently.
    if (const auto state = g_roster.of(backend))
        state->scripted.script(rosterKey, std::move(answers));
}

int modelRosterRequests(DevBackend &backend)
{
    int requests = 0;
    g_roster.with(backend, [&requests](RosterState &state) { requests = state.requests; });
    return requests;
}

void registerModelRosterRoutes(DevBackend &backend)
{
    auto state = g_roster.create(backend);
    backend.server().Get("/v1/models/roster", [state](const httplib::Request &request, httplib::Response &response) {
        {
            // Counted in a scope of its own, so the mutex is free again before the scripted answer
            // is played and can be locked anew below.
            std::lock_guard lock(state->mutex);
            ++state->requests;
        }
        if (state->scripted.playOrRefuse(rosterKey, request, response))
            return;
        std::lock_guard lock(state->mutex);
        DevBackend::replyJson(response, 200, {{QStringLiteral("models"), state->models}});
    });
}

} // namespace quillstead::devbackend
