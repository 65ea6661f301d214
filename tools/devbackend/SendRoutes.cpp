/*
 * Answers the chat API's send and money-action calls from counters and scripted answers held per
 * backend. Both handlers pass through admit(), which plays a route's script, refuses a call
 * without a token and parses the body, in that order. A redeem then has a second script of its
 * own, keyed by approval id.
 */
#include "tools/devbackend/SendRoutes.h"

#include "tools/devbackend/Routes.h"
#include "tools/devbackend/TransportRouteSupport.h"

#include <atomic>

namespace quillstead::devbackend {

namespace {

using namespace transport;

// Shared by the handlers, which run on server threads: the counters are atomic and the scripts do
// their own locking, so no further mutex is needed.
struct SendState
{
    std::atomic<int> sent{0};
    std::atomic<int> minted{0};
    ScriptedAnswers scripted;
};

PerBackend<SendState> g_send;

// The request's JSON object, unless a scripted answer, a missing token or a body that is not an
// object has answered it already.
std::optional<QJsonObject> admit(SendState &state, const std::string &route, const httplib::Request &request,
                                 httplib::Response &response)
{
    // The script comes before the token and body checks, so a scripted answer is played even for a
    // request that would otherwise get 401 or 400.
    if (state.scripted.playOrRefuse(route, request, response))
        return std::nullopt;
    std::optional<QJsonObject> body = jsonBody(request);
    if (!body)
        replyError(response, 400, QStringLiteral("body is not a JSON object"));
    return body;
}

} // namespace

void scriptSendAnswers(DevBackend &backend, const std::string &route, std::vector<ScriptedAnswer> answers)
{
    g_send.of(backend)->scripted.script(route, std::move(answers));
}

void scriptMoneyRedeem(DevBackend &backend, const std::string &approvalId, std::vector<ScriptedAnswer> answers)
{
    // Redeem scripts share one map with the route scripts. The "redeem " prefix keeps them apart
    // and must match the key built in the money-action handler.
    g_send.of(backend)->scripted.script("redeem " + approvalId, std::move(answers));
}

void registerSendRoutes(DevBackend &backend)
{
    const auto state = g_send.create(backend);
    httplib::Server &server = backend.server();

    server.Post("/v1/send", [state](const httplib::Request &request, httplib::Response &response) {
        const std::optional<QJsonObject> body = admit(*state, "POST /v1/send", request, response);
        if (!body)
            return;
        // The counter rises before use, so the first id is dev-message-1, and scripted answers use
        // up no number. A missing provider is sent as an empty string.
        DevBackend::replyJson(response, 200,
                              {{QStringLiteral("ok"), true},
                               {QStringLiteral("provider"), body->value(u"provider").toString()},
                               {QStringLiteral("message_id"), QStringLiteral("dev-message-%1").arg(++state->sent)},
                               {QStringLiteral("delivered_to"), body->value(u"target").toObject().value(u"id")}});
    });

    server.Post("/chat/approvals/money-action", [state](const httplib::Request &request, httplib::Response &response) {
        const std::optional<QJsonObject> body = admit(*state, "POST /chat/approvals/money-action", request, response);
        if (!body)
            return;
        const QJsonValue approvalId = body->value(u"approval_id");
        // Only a string counts as a redeem; a null or numeric approval_id goes on to mint a token.
        // Admission has already run, so a redeem script needs a bearer token and a JSON object,
        // and a script for the whole route is used up first.
        if (approvalId.isString()) {
            if (state->scripted.play("redeem " + approvalId.toString().toStdString(), response))
                return;
            DevBackend::replyJson(response, 202,
                                  {{QStringLiteral("status"), QStringLiteral("pending_admin_approval")},
                                   {QStringLiteral("approval_id"), approvalId}});
            return;
        }
        DevBackend::replyJson(
            response, 200,
            {{QStringLiteral("ok"), true},
             {QStringLiteral("token"), QStringLiteral("dev-approval-token-%1").arg(++state->minted)}});
    });
}

} // namespace quillstead::devbackend
