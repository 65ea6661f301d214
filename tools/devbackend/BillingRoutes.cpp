/*
 * Serves the organisation policy endpoints from state kept per backend, which tests change through
 * the setter and the scripting call. A request goes first to the scripted answers and the refusal
 * check; only if neither has answered does the handler give its default reply.
 * registerBillingRoutes creates that state, and its handlers share ownership of it.
 */
#include "tools/devbackend/BillingRoutes.h"

#include "tools/devbackend/Routes.h"
#include "tools/devbackend/TransportRouteSupport.h"

namespace quillstead::devbackend {

namespace {

using namespace transport;

struct BillingState
{
    std::mutex mutex;
    std::string effective = "{}";
    ScriptedAnswers scripted;
};

PerBackend<BillingState> g_billing;

} // namespace

void setEffectivePolicyDocument(DevBackend &backend, std::string json)
{
    const auto state = g_billing.of(backend);
    std::lock_guard lock(state->mutex);
    // Stored as given, with no check that the text is JSON.
    state->effective = std::move(json);
}

void scriptBillingAnswers(DevBackend &backend, const std::string &route, std::vector<ScriptedAnswer> answers)
{
    g_billing.of(backend)->scripted.script(route, std::move(answers));
}

void registerBillingRoutes(DevBackend &backend)
{
    const auto state = g_billing.create(backend);
    httplib::Server &server = backend.server();

    server.Get("/billing/org/policy/effective", [state](const httplib::Request &request, httplib::Response &response) {
        if (state->scripted.playOrRefuse("GET /billing/org/policy/effective", request, response))
            return;
        // Held while the body is copied, since a test may replace the string from another thread.
        std::lock_guard lock(state->mutex);
        response.status = 200;
        response.set_content(state->effective, "application/json");
    });

    server.Post("/billing/org/send", [state](const httplib::Request &request, httplib::Response &response) {
        if (state->scripted.playOrRefuse("POST /billing/org/send", request, response))
            return;
        DevBackend::replyJson(response, 200, {{QStringLiteral("ok"), true}});
    });
}

} // namespace quillstead::devbackend
