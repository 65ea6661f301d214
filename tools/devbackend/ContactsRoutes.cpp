#include "tools/devbackend/ContactsRoutes.h"

#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/TransportRouteSupport.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <deque>
#include <map>

namespace quillstead::devbackend {

namespace {

using namespace transport;

struct ContactsState
{
    std::mutex mutex;
    std::map<ContactsRoute, std::deque<ContactsAnswer>> scripted;
    std::map<ContactsRoute, QStringList> targets;
    std::map<int, int> syncFailures; // call number to status
    int syncCalls = 0;
    QList<QJsonObject> syncBodies;
    QList<QJsonObject> people;
    int peoplePageSize = 1000;
    QList<QJsonObject> users;
    int usersPageSize = 200;
    QString lastNextLink;
    QList<QJsonObject> members;
    int membersPageSize = 200;
    bool repeatCursor = false;
};

PerBackend<ContactsState> g_contacts;

std::string target(const httplib::Request &request)
{
    return request.target.empty() ? request.path : request.target;
}

// The next scripted answer, else 401 without a bearer token; true when answered. Records the target.
bool scriptedOrRefused(ContactsState &state, ContactsRoute route, const httplib::Request &request,
                       httplib::Response &response)
{
    std::lock_guard lock(state.mutex);
    state.targets[route].append(QString::fromStdString(target(request)));
    auto &queue = state.scripted[route];
    if (!queue.empty()) {
        const ContactsAnswer answer = queue.front();
        queue.pop_front();
        response.status = answer.status;
        for (const auto &header : answer.headers)
            response.set_header(header.first, header.second);
        response.set_content(answer.body, "application/json");
        return true;
    }
    if (hasBearer(request))
        return false;
    replyError(response, 401, QStringLiteral("missing bearer token"));
    return true;
}

int intParam(const httplib::Request &request, const char *name, int fallback)
{
    if (!request.has_param(name))
        return fallback;
    bool ok = false;
    const int value = QString::fromStdString(request.get_param_value(name)).toInt(&ok);
    return ok && value >= 0 ? value : fallback;
}

QJsonArray slice(const QList<QJsonObject> &all, int first, int size)
{
    QJsonArray page;
    for (int i = first; i < all.size() && i < first + size; ++i)
        page.append(all[i]);
    return page;
}

} // namespace

void registerContactsRoutes(DevBackend &backend)
{
    const auto state = g_contacts.create(backend);
    httplib::Server &server = backend.server();
    DevBackend *owner = &backend;

    server.Post("/v1/contacts/sync", [state](const httplib::Request &request, httplib::Response &response) {
        if (scriptedOrRefused(*state, ContactsRoute::contactsSync, request, response))
            return;
        const std::optional<QJsonObject> body = jsonBody(request);
        std::lock_guard lock(state->mutex);
        const int call = ++state->syncCalls;
        state->syncBodies.append(body.value_or(QJsonObject()));
        if (!body || !body->value(u"manifest_hash").isString()) {
            replyError(response, 400, QStringLiteral("a sync needs a manifest_hash"));
            return;
        }
        const auto failure = state->syncFailures.find(call);
        if (failure != state->syncFailures.end()) {
            replyError(response, failure->second, QStringLiteral("scripted failure"));
            return;
        }
        DevBackend::replyJson(response, 200, {{QStringLiteral("ok"), true}});
    });

    server.Get("/v1/people/me/connections", [state](const httplib::Request &request, httplib::Response &response) {
        if (scriptedOrRefused(*state, ContactsRoute::people, request, response))
            return;
        std::lock_guard lock(state->mutex);
        const int first = intParam(request, "pageToken", 0);
        QJsonObject page{{QStringLiteral("connections"), slice(state->people, first, state->peoplePageSize)},
                         {QStringLiteral("totalPeople"), state->people.size()}};
        if (first + state->peoplePageSize < state->people.size())
            page.insert(QStringLiteral("nextPageToken"), QString::number(first + state->peoplePageSize));
        DevBackend::replyJson(response, 200, page);
    });

    server.Get("/v1.0/users", [state, owner](const httplib::Request &request, httplib::Response &response) {
        if (scriptedOrRefused(*state, ContactsRoute::graphUsers, request, response))
            return;
        std::lock_guard lock(state->mutex);
        const int first = intParam(request, "$skiptoken", 0);
        QJsonObject page{{QStringLiteral("value"), slice(state->users, first, state->usersPageSize)}};
        if (first + state->usersPageSize < state->users.size())
            page.insert(QStringLiteral("@odata.nextLink"),
                        owner->baseUrl()
                            + QStringLiteral("/v1.0/users?$skiptoken=%1").arg(first + state->usersPageSize));
        else if (!state->lastNextLink.isEmpty())
            page.insert(QStringLiteral("@odata.nextLink"), state->lastNextLink);
        DevBackend::replyJson(response, 200, page);
    });

    server.Get("/api/users.list", [state](const httplib::Request &request, httplib::Response &response) {
        if (scriptedOrRefused(*state, ContactsRoute::slackUsers, request, response))
            return;
        std::lock_guard lock(state->mutex);
        const QString cursor = QString::fromStdString(request.get_param_value("cursor"));
        const int first = cursor.startsWith(QLatin1Char('c')) ? cursor.mid(1).toInt() : 0;
        QJsonObject page{{QStringLiteral("ok"), true},
                         {QStringLiteral("members"), slice(state->members, first, state->membersPageSize)}};
        QString next;
        if (state->repeatCursor && first > 0)
            next = QStringLiteral("c%1").arg(state->membersPageSize);
        else if (first + state->membersPageSize < state->members.size())
            next = QStringLiteral("c%1").arg(first + state->membersPageSize);
        page.insert(QStringLiteral("response_metadata"), QJsonObject{{QStringLiteral("next_cursor"), next}});
        DevBackend::replyJson(response, 200, page);
    });
}

void scriptContactsAnswers(DevBackend &backend, ContactsRoute route, std::vector<ContactsAnswer> answers)
{
    g_contacts.with(backend, [&](ContactsState &state) {
        auto &queue = state.scripted[route];
        queue.insert(queue.end(), answers.begin(), answers.end());
    });
}

void failContactsSyncOnCall(DevBackend &backend, int call, int status)
{
    g_contacts.with(backend, [&](ContactsState &state) { state.syncFailures[call] = status; });
}

QList<QJsonObject> contactsSyncBodies(const DevBackend &backend)
{
    QList<QJsonObject> bodies;
    g_contacts.with(backend, [&](ContactsState &state) { bodies = state.syncBodies; });
    return bodies;
}

void setPeopleDirectory(DevBackend &backend, QList<QJsonObject> people, int pageSize)
{
    g_contacts.with(backend, [&](ContactsState &state) {
        state.people = std::move(people);
        state.peoplePageSize = std::max(1, pageSize);
    });
}

void setGraphDirectory(DevBackend &backend, QList<QJsonObject> users, int pageSize, QString lastNextLink)
{
    g_contacts.with(backend, [&](ContactsState &state) {
        state.users = std::move(users);
        state.usersPageSize = std::max(1, pageSize);
        state.lastNextLink = std::move(lastNextLink);
    });
}

void setSlackDirectory(DevBackend &backend, QList<QJsonObject> members, int pageSize, bool repeatCursor)
{
    g_contacts.with(backend, [&](ContactsState &state) {
        state.members = std::move(members);
        state.membersPageSize = std::max(1, pageSize);
        state.repeatCursor = repeatCursor;
    });
}

QStringList contactsRequestTargets(const DevBackend &backend, ContactsRoute route)
{
    QStringList targets;
    g_contacts.with(backend, [&](ContactsState &state) { targets = state.targets[route]; });
    return targets;
}

} // namespace quillstead::devbackend
