/*
 * Plays the two Microsoft Graph mail calls, sending a new message and replying to a known one.
 * Both handlers pass through admit, which records the request before judging it and hands back the
 * record's index; once the route's own check has passed as well, accept marks that record and
 * answers 202. A refused request thus stays in the list as not accepted, which lets a test tell
 * attempts from deliveries. Failures are queued separately for each route.
 */
#include "tools/devbackend/GraphMailRoutes.h"

#include "tools/devbackend/Routes.h"
#include "tools/devbackend/TransportRouteSupport.h"

#include <QJsonArray>
#include <QSet>

#include <deque>

namespace quillstead::devbackend {

namespace {

using namespace transport;

struct GraphMailState
{
    std::mutex mutex;
    std::map<GraphMailRoute, std::deque<ProviderFailure>> failures;
    QSet<QString> messages;
    std::vector<RecordedGraphMail> requests;
};

PerBackend<GraphMailState> g_graphMail;

// Records the request and answers a scripted failure, a missing token or a body that is no JSON
// object; the index of the record when the route goes on.
std::optional<size_t> admit(GraphMailState &state, GraphMailRoute route, const QString &messageId,
                            const httplib::Request &request, httplib::Response &response)
{
    // Parsed ahead of the lock but judged last: a body that does not parse is recorded as an empty
    // object, and a scripted failure or a missing token is answered before it.
    const std::optional<QJsonObject> body = jsonBody(request);
    std::optional<ProviderFailure> failure;
    size_t index = 0;
    {
        std::lock_guard lock(state.mutex);
        const std::string authorization = request.get_header_value("Authorization");
        state.requests.push_back({route, request.target, messageId,
                                  hasBearer(request) ? authorization.substr(7) : std::string(),
                                  request.get_header_value("Prefer"), body.value_or(QJsonObject()), false});
        // An index stays valid when a later request makes the vector grow, where a pointer or
        // reference would not. It relies on records being appended and never removed.
        index = state.requests.size() - 1;
        // One failure is used up per request, even by a request without a token. Indexing the map
        // creates an empty queue for a route that was never scripted.
        std::deque<ProviderFailure> &queue = state.failures[route];
        if (!queue.empty()) {
            failure = queue.front();
            queue.pop_front();
        }
    }
    if (failure) {
        replyProviderFailure(CalendarApi::graph, *failure, response);
        return std::nullopt;
    }
    if (!hasBearer(request)) {
        replyGraphError(response, 401, QStringLiteral("InvalidAuthenticationToken"),
                        QStringLiteral("Access token is empty."));
        return std::nullopt;
    }
    if (!body) {
        replyGraphError(response, 400, QStringLiteral("ErrorInvalidRequest"),
                        QStringLiteral("Cannot read the request body."));
        return std::nullopt;
    }
    return index;
}

// Takes the mutex itself, so callers must have let go of it first.
void accept(GraphMailState &state, size_t index, httplib::Response &response)
{
    std::lock_guard lock(state.mutex);
    state.requests[index].accepted = true;
    response.status = 202;
}

} // namespace

void registerGraphMailRoutes(DevBackend &backend)
{
    const auto state = g_graphMail.create(backend);
    httplib::Server &server = backend.server();

    server.Post("/v1.0/me/sendMail", [state](const httplib::Request &request, httplib::Response &response) {
        const std::optional<size_t> index = admit(*state, GraphMailRoute::sendMail, QString(), request, response);
        if (!index)
            return;
        // The dereference holds because admit has already turned away a body that is not a JSON
        // object. A missing "message" or "toRecipients" reads as empty and ends in the 400 below,
        // as does a message with only cc recipients.
        const QJsonObject message = jsonBody(request)->value(u"message").toObject();
        if (message.value(u"toRecipients").toArray().isEmpty())
            return replyGraphError(response, 400, QStringLiteral("ErrorInvalidRecipients"),
                                   QStringLiteral("At least one recipient is not valid."));
        accept(*state, *index, response);
    });

    server.Post(R"(/v1\.0/me/messages/(.+)/reply)",
                [state](const httplib::Request &request, httplib::Response &response) {
                    // The greedy (.+) runs up to the last "/reply", so an id may contain slashes:
                    // "messages/a/b/reply" gives "a/b".
                    const QString id = QString::fromStdString(request.matches[1]);
                    const std::optional<size_t> index = admit(*state, GraphMailRoute::reply, id, request, response);
                    if (!index)
                        return;
                    // The lookup result is carried out of the block so that the lock is released
                    // before accept takes it again.
                    bool known = false;
                    {
                        std::lock_guard lock(state->mutex);
                        known = state->messages.contains(id);
                    }
                    if (!known)
                        return replyGraphError(response, 404, QStringLiteral("ErrorItemNotFound"),
                                               QStringLiteral("The specified object was not found in the store."));
                    accept(*state, *index, response);
                });
}

void scriptGraphMailFailures(DevBackend &backend, GraphMailRoute route, std::vector<ProviderFailure> failures)
{
    // Appends to what is still queued: scripting one failure and then another plays them in that
    // order over two requests.
    g_graphMail.with(backend, [&](GraphMailState &state) {
        state.failures[route].insert(state.failures[route].end(), failures.begin(), failures.end());
    });
}

void addGraphMessage(DevBackend &backend, const QString &messageId)
{
    // The messages form a set, so adding an id twice changes nothing, and replying does not remove
    // it: the same message can be answered repeatedly.
    g_graphMail.with(backend, [&](GraphMailState &state) { state.messages.insert(messageId); });
}

std::vector<RecordedGraphMail> graphMailRequests(DevBackend &backend)
{
    std::vector<RecordedGraphMail> requests;
    g_graphMail.with(backend, [&](GraphMailState &state) { requests = state.requests; });
    return requests;
}

} // namespace quillstead::devbackend
