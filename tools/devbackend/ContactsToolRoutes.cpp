#include "tools/devbackend/ContactsToolRoutes.h"

#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/TransportRouteSupport.h"

#include <QJsonArray>

namespace quillstead::devbackend {

namespace {

using namespace transport;

const std::string rememberRoute = "POST /v1/tools/remember";
const std::string toneRoute = "POST /v1/tone/ingest";

struct ContactsToolState
{
    ScriptedAnswers scripted;
};

PerBackend<ContactsToolState> g_contactsTool;

} // namespace

void scriptRememberAnswers(DevBackend &backend, std::vector<ScriptedAnswer> answers)
{
    g_contactsTool.of(backend)->scripted.script(rememberRoute, std::move(answers));
}

void scriptToneIngestAnswers(DevBackend &backend, std::vector<ScriptedAnswer> answers)
{
    g_contactsTool.of(backend)->scripted.script(toneRoute, std::move(answers));
}

void registerContactsToolRoutes(DevBackend &backend)
{
    const auto state = g_contactsTool.create(backend);
    backend.server().Post("/v1/tools/remember", [state](const httplib::Request &request, httplib::Response &response) {
        if (state->scripted.playOrRefuse(rememberRoute, request, response))
            return;
        const std::optional<QJsonObject> body = jsonBody(request);
        if (!body || !body->value(u"action").isString()) {
            replyError(response, 400, QStringLiteral("a fact needs an action"));
            return;
        }
        DevBackend::replyJson(response, 200, {{QStringLiteral("ok"), true}});
    });
    backend.server().Post("/v1/tone/ingest", [state](const httplib::Request &request, httplib::Response &response) {
        if (state->scripted.playOrRefuse(toneRoute, request, response))
            return;
        const std::optional<QJsonObject> body = jsonBody(request);
        if (!body || !body->value(u"messages").isArray()) {
            replyError(response, 400, QStringLiteral("samples need a messages array"));
            return;
        }
        DevBackend::replyJson(response, 200, {{QStringLiteral("ok"), true}});
    });
}

} // namespace quillstead::devbackend
