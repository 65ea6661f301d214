/*
 * Stands in for the Microsoft Graph calls that lead to a one-on-one chat message: the signed-in
 * user, a user by address, opening a chat and posting to it. Each route runs through one wrapper,
 * which lets admit refuse the request, calls the route's handler if it did not, and records the
 * outcome either way. A chat has to be opened before a message to it is accepted. All steps share
 * one non-recursive mutex, so each locks only around its own access to the state and none calls
 * another while holding it.
 */
#include "tools/devbackend/TeamsRoutes.h"

#include "tools/devbackend/Routes.h"
#include "tools/devbackend/TransportRouteSupport.h"

#include <QJsonArray>

#include <deque>

namespace quillstead::devbackend {

namespace {

using namespace transport;

const QString meId = QStringLiteral("me-user-id");

struct TeamsState
{
    std::mutex mutex;
    std::map<TeamsRoute, std::deque<ProviderFailure>> failures;
    std::map<QString, QString> users; // lower-cased address -> id
    // The key is the two user ids, sorted and joined with '|'; the value is the chat's id.
    std::map<QString, QString> chatsByPair;
    // An entry means that the chat exists, even at 0; the value is the number of its latest
    // message.
    std::map<QString, int> messagesByChat;
    // Used by the next chat request that passes its checks, then cleared; a refused request leaves
    // it in place.
    std::optional<QString> nextChatId;
    std::vector<RecordedTeamsRequest> requests;
};

PerBackend<TeamsState> g_teams;

void record(TeamsState &state, TeamsRoute route, const httplib::Request &request, const httplib::Response &response)
{
    std::lock_guard lock(state.mutex);
    const std::string authorization = request.get_header_value("Authorization");
    // The target keeps the query string. 7 is the length of "Bearer ", cut only when hasBearer
    // accepts the header, since substr throws on a string shorter than that. A body that is no
    // JSON object is stored as an empty one.
    state.requests.push_back({route, request.target, hasBearer(request) ? authorization.substr(7) : std::string(),
                              jsonBody(request).value_or(QJsonObject()), response.status});
}

// Answers a scripted failure, a missing token or (for posts) a body that is no JSON object; true
// when the route goes on.
bool admit(TeamsState &state, TeamsRoute route, bool post, const httplib::Request &request, httplib::Response &response)
{
    // A scripted failure comes before the token and body checks, so even a request without a token
    // uses one up. Each route has its own queue.
    std::optional<ProviderFailure> failure;
    {
        std::lock_guard lock(state.mutex);
        std::deque<ProviderFailure> &queue = state.failures[route];
        if (!queue.empty()) {
            failure = queue.front();
            queue.pop_front();
        }
    }
    if (failure) {
        replyProviderFailure(CalendarApi::graph, *failure, response);
        return false;
    }
    if (!hasBearer(request)) {
        replyGraphError(response, 401, QStringLiteral("InvalidAuthenticationToken"),
                        QStringLiteral("Access token is empty."));
        return false;
    }
    // The chats handler dereferences jsonBody without a check of its own and relies on this
    // refusal.
    if (post && !jsonBody(request)) {
        replyGraphError(response, 400, QStringLiteral("BadRequest"), QStringLiteral("Cannot read the request body."));
        return false;
    }
    return true;
}

// The user id a member binds, from ".../users('<id>')"; nothing when the member has no binding.
std::optional<QString> boundUser(const QJsonObject &member)
{
    const QJsonValue bind = member.value(QStringLiteral("user@odata.bind"));
    if (!bind.isString())
        return std::nullopt;
    const QString text = bind.toString();
    const qsizetype open = text.indexOf(QStringLiteral("/users('"));
    if (open < 0 || !text.endsWith(QStringLiteral("')")))
        return std::nullopt;
    // 8 is the length of "/users('", and the 2 below drops the closing "')". OData doubles a quote
    // inside a string: "/users('a''b')" has 14 characters, so 4 are taken from index 8, and "a''b"
    // becomes "a'b".
    const qsizetype from = open + 8;
    return text.mid(from, text.size() - 2 - from).replace(QStringLiteral("''"), QStringLiteral("'"));
}

template <typename Handler>
httplib::Server::Handler route(const std::shared_ptr<TeamsState> &state, TeamsRoute which, bool post, Handler handler)
{
    return [state, which, post, handler](const httplib::Request &request, httplib::Response &response) {
        // A return inside the handler leaves only the handler, so its error replies are recorded
        // too.
        if (admit(*state, which, post, request, response))
            handler(*state, request, response);
        // Runs last, when the status is final, and before httplib sends the response, so a client
        // that has its answer will find the request in teamsRequests.
        record(*state, which, request, response);
    };
}

} // namespace

void registerTeamsRoutes(DevBackend &backend)
{
    const auto state = g_teams.create(backend);
    httplib::Server &server = backend.server();

    server.Get(
        "/v1.0/me",
        route(state, TeamsRoute::me, false, [](TeamsState &, const httplib::Request &, httplib::Response &response) {
            DevBackend::replyJson(response, 200, {{QStringLiteral("id"), meId}});
        }));

    server.Get(R"(/v1\.0/users/(.+))",
               route(state, TeamsRoute::user, false,
                     [](TeamsState &teams, const httplib::Request &request, httplib::Response &response) {
                         // Lower-cased as in addTeamsUser; the two must stay alike, or an address
                         // with capitals would not be found.
                         const QString address = QString::fromStdString(request.matches[1]).toLower();
                         std::optional<QString> id;
                         {
                             std::lock_guard lock(teams.mutex);
                             if (const auto found = teams.users.find(address); found != teams.users.end())
                                 id = found->second;
                         }
                         if (!id)
                             return replyGraphError(response, 404, QStringLiteral("Request_ResourceNotFound"),
                                                    QStringLiteral("Resource does not exist."));
                         DevBackend::replyJson(response, 200, {{QStringLiteral("id"), *id}});
                     }));

    server.Post("/v1.0/chats",
                route(state, TeamsRoute::chats, true,
                      [](TeamsState &teams, const httplib::Request &request, httplib::Response &response) {
                          const QJsonObject body = *jsonBody(request);
                          const QJsonArray members = body.value(QStringLiteral("members")).toArray();
                          if (body.value(QStringLiteral("chatType")).toString() != QLatin1String("oneOnOne")
                              || members.size() != 2)
                              return replyGraphError(response, 400, QStringLiteral("BadRequest"),
                                                     QStringLiteral("A one-on-one chat needs two members."));
                          QStringList users;
                          for (const QJsonValue &member : members) {
                              // Only the form of the binding is checked. The id is compared
                              // neither with meId nor with the known users.
                              const std::optional<QString> user = boundUser(member.toObject());
                              if (!user)
                                  return replyGraphError(response, 400, QStringLiteral("BadRequest"),
                                                         QStringLiteral("Member is missing the user binding."));
                              users.append(*user);
                          }
                          users.sort();
                          const QString pair = users.join(u'|');
                          QString id;
                          {
                              std::lock_guard lock(teams.mutex);
                              // Creates an empty id for a new pair, which the isEmpty test below
                              // relies on; a known pair gets its earlier chat back.
                              QString &chat = teams.chatsByPair[pair];
                              if (teams.nextChatId) {
                                  // The preset id wins even over a chat the pair already has, and
                                  // later requests for the pair get it too. The old id stays in
                                  // messagesByChat, so posts to it are still accepted.
                                  chat = *std::exchange(teams.nextChatId, std::nullopt);
                              } else if (chat.isEmpty()) {
                                  chat = QStringLiteral("19:") + users.join(u'_') + QStringLiteral("@unq.gbl.spaces");
                              }
                              id = chat;
                              // Leaves the count of an existing chat alone; setting it to 0 would
                              // make message ids start again at msg-1.
                              teams.messagesByChat.try_emplace(id, 0);
                          }
                          DevBackend::replyJson(response, 201, {{QStringLiteral("id"), id}});
                      }));

    server.Post(
        R"(/v1\.0/chats/(.+)/messages)",
        route(state, TeamsRoute::messages, true,
              [](TeamsState &teams, const httplib::Request &request, httplib::Response &response) {
                  const QString chat = QString::fromStdString(request.matches[1]);
                  // Stays -1 when the chat is unknown. A known chat counts up from 0, so its first
                  // message is msg-1, and counting under the lock gives two posts at once
                  // different ids.
                  int count = -1;
                  {
                      std::lock_guard lock(teams.mutex);
                      if (const auto found = teams.messagesByChat.find(chat); found != teams.messagesByChat.end())
                          count = ++found->second;
                  }
                  if (count < 0)
                      return replyGraphError(response, 404, QStringLiteral("NotFound"),
                                             QStringLiteral("Chat not found."));
                  DevBackend::replyJson(response, 201, {{QStringLiteral("id"), QStringLiteral("msg-%1").arg(count)}});
              }));
}

void scriptTeamsFailures(DevBackend &backend, TeamsRoute route, std::vector<ProviderFailure> failures)
{
    g_teams.with(backend, [&](TeamsState &state) {
        // Added behind failures still waiting for the route; each request to it takes one.
        state.failures[route].insert(state.failures[route].end(), failures.begin(), failures.end());
    });
}

void addTeamsUser(DevBackend &backend, const QString &address, const QString &userId)
{
    g_teams.with(backend, [&](TeamsState &state) { state.users[address.toLower()] = userId; });
}

void setNextTeamsChatId(DevBackend &backend, const QString &chatId)
{
    // Holds a single id, so a second call before a chat is opened replaces the first.
    g_teams.with(backend, [&](TeamsState &state) { state.nextChatId = chatId; });
}

std::vector<RecordedTeamsRequest> teamsRequests(DevBackend &backend)
{
    std::vector<RecordedTeamsRequest> requests;
    // The caller gets a copy, which requests recorded later do not change.
    g_teams.with(backend, [&](TeamsState &state) { requests = state.requests; });
    return requests;
}

} // namespace quillstead::devbackend
