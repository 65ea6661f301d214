#include "tools/devbackend/VaultRoutes.h"

#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/TransportRouteSupport.h"

namespace quillstead::devbackend {

namespace {

using namespace transport;

const std::string vaultRoute = "POST /chat/vault";

struct VaultState
{
    ScriptedAnswers scripted;
};

PerBackend<VaultState> g_vault;

} // namespace

void scriptVaultAnswers(DevBackend &backend, std::vector<ScriptedAnswer> answers)
{
    g_vault.of(backend)->scripted.script(vaultRoute, std::move(answers));
}

void registerVaultRoutes(DevBackend &backend)
{
    const auto state = g_vault.create(backend);
    backend.server().Post("/chat/vault", [state](const httplib::Request &request, httplib::Response &response) {
        if (state->scripted.playOrRefuse(vaultRoute, request, response))
            return;
        const std::optional<QJsonObject> body = jsonBody(request);
        if (!body || !body->value(u"site").isString()) {
            replyError(response, 400, QStringLiteral("a login needs a site"));
            return;
        }
        DevBackend::replyJson(response, 200, {{QStringLiteral("ok"), true}});
    });
}

} // namespace quillstead::devbackend
