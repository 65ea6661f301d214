#include "tools/devbackend/ConnectionRoutes.h"

#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/IntegrationRoutes.h"
#include "tools/devbackend/TransportRouteSupport.h"

#include <QJsonArray>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <iterator>
#include <map>

namespace quillstead::devbackend {

namespace {

using namespace transport;

struct ConnectionState
{
    ScriptedAnswers scripted;
    std::mutex mutex;
    std::map<QString, QJsonArray> accounts; // by provider id
    std::map<QString, QString> primary;
    std::vector<std::string> targets;
    // Providers whose sign-in lands only after some status reads: reads left, or none for never.
    std::map<QString, std::optional<int>> connectPlans;
    struct PendingAccount
    {
        QJsonObject account;
        std::optional<int> readsLeft;
    };
    std::map<QString, PendingAccount> pending;
};

PerBackend<ConnectionState> g_connections;

QJsonObject provider(const char *id, const char *name, const char *color, bool multi = true)
{
    QJsonObject object{{QStringLiteral("id"), QLatin1String(id)}, {QStringLiteral("multi_account"), multi}};
    if (name)
        object.insert(QStringLiteral("display_name"), QLatin1String(name));
    if (color)
        object.insert(QStringLiteral("brand_color"), QLatin1String(color));
    return object;
}

QJsonObject catalog()
{
    return QJsonObject{
        {QStringLiteral("providers"),
         QJsonArray{provider("slack", nullptr, nullptr), provider("google", nullptr, nullptr),
                    provider("microsoft", nullptr, nullptr), provider("linear", nullptr, nullptr),
                    provider("notion", "Notion", "#000000", false), provider("attio", "Attio", "#1f2937"),
                    provider("zendesk", "Zendesk", "green"), provider("notion", "Notion", "#111111", false)}}};
}

const QString builtIns[]
    = {QStringLiteral("slack"), QStringLiteral("google"), QStringLiteral("microsoft"), QStringLiteral("linear")};

bool isBuiltIn(const QString &id)
{
    return std::find(std::begin(builtIns), std::end(builtIns), id) != std::end(builtIns);
}

QString idOf(const httplib::Request &request)
{
    return QString::fromStdString(request.matches[1]);
}

// A built-in provider's accounts, kept here from the first change on (under the state's lock).
QJsonArray &accountsOf(ConnectionState &state, const QString &id)
{
    if (isBuiltIn(id) && !state.accounts.count(id)) {
        state.accounts[id] = builtInAccounts(id);
        state.primary[id] = id + QStringLiteral("-1");
    }
    return state.accounts[id];
}

// One status read of a provider (under the state's lock): a planned sign-in lands on its read.
void noteStatusRead(ConnectionState &state, const QString &id)
{
    const auto found = state.pending.find(id);
    if (found == state.pending.end() || !found->second.readsLeft)
        return;
    if (--*found->second.readsLeft > 0)
        return;
    state.accounts[id].append(found->second.account);
    state.pending.erase(found);
}

std::string key(const httplib::Request &request, const char *call)
{
    return request.method + " /integrations/" + std::string(request.matches[1]) + "/" + call;
}

bool refused(ConnectionState &state, const httplib::Request &request, httplib::Response &response, const char *call)
{
    {
        std::lock_guard lock(state.mutex);
        state.targets.push_back(request.target);
    }
    if (state.scripted.play(key(request, call), response))
        return true;
    const std::string token = request.get_header_value("Authorization");
    if (!hasBearer(request) || token.rfind("Bearer expired", 0) == 0) {
        replyError(response, 401, QStringLiteral("unauthorized"));
        return true;
    }
    return false;
}

void status(ConnectionState &state, const httplib::Request &request, httplib::Response &response)
{
    if (refused(state, request, response, "status"))
        return;
    std::lock_guard lock(state.mutex);
    const QString id = idOf(request);
    noteStatusRead(state, id);
    const QJsonArray accounts = state.accounts[id];
    QJsonObject body{{QStringLiteral("connected"), !accounts.isEmpty()}, {QStringLiteral("accounts"), accounts}};
    if (state.primary.count(id))
        body.insert(QStringLiteral("primary_account"), state.primary[id]);
    DevBackend::replyJson(response, 200, body);
}

void authorize(ConnectionState &state, const httplib::Request &request, httplib::Response &response)
{
    {
        std::lock_guard lock(state.mutex);
        state.targets.push_back(request.target);
    }
    if (state.scripted.play(key(request, "authorize"), response))
        return;
    if (request.get_param_value("id_token").empty()) {
        replyError(response, 401, QStringLiteral("id_token required"));
        return;
    }
    std::lock_guard lock(state.mutex);
    const QString id = idOf(request);
    QJsonArray &accounts = accountsOf(state, id);
    const bool add = request.get_param_value("add_account") == "1";
    if (accounts.isEmpty() || add) {
        QString accountKey;
        for (qsizetype n = accounts.size() + 1; accountKey.isEmpty(); ++n) {
            const QString candidate = id + QLatin1Char('-') + QString::number(n);
            bool taken = false;
            for (const QJsonValue &value : accounts)
                taken = taken || value.toObject().value(u"account_key").toString() == candidate;
            if (!taken)
                accountKey = candidate;
        }
        QJsonObject account{
            {QStringLiteral("account_key"), accountKey},
            {QStringLiteral("email"), accountKey + QStringLiteral("@") + id + QStringLiteral(".example")},
            {QStringLiteral("primary"), accounts.isEmpty()}};
        const std::string connectId = request.get_param_value("connect_id");
        if (!connectId.empty())
            account.insert(QStringLiteral("connect_id"), QString::fromStdString(connectId));
        if (const auto plan = state.connectPlans.find(id); plan != state.connectPlans.end())
            state.pending[id] = {account, plan->second};
        else
            accounts.append(account);
    }
    response.status = 200;
    response.set_content("<html><body>Connected. You can close this tab.</body></html>", "text/html");
}

void disconnect(ConnectionState &state, const httplib::Request &request, httplib::Response &response)
{
    if (refused(state, request, response, "disconnect"))
        return;
    std::lock_guard lock(state.mutex);
    const QString id = idOf(request);
    const QString account = QString::fromStdString(request.get_param_value("account"));
    QJsonArray kept;
    for (const QJsonValue &value : accountsOf(state, id)) {
        if (!account.isEmpty() && value.toObject().value(u"account_key").toString() != account)
            kept.append(value);
    }
    state.accounts[id] = kept;
    response.status = 204;
}

void primary(ConnectionState &state, const httplib::Request &request, httplib::Response &response)
{
    if (refused(state, request, response, "primary"))
        return;
    const std::optional<QJsonObject> body = jsonBody(request);
    if (!body || !body->value(u"account_key").isString())
        return replyError(response, 400, QStringLiteral("account_key required"));
    std::lock_guard lock(state.mutex);
    accountsOf(state, idOf(request));
    state.primary[idOf(request)] = body->value(u"account_key").toString();
    response.status = 204;
}

} // namespace

void registerConnectionRoutes(DevBackend &backend)
{
    const auto state = g_connections.create(backend);
    auto &server = backend.server();
    server.Get("/integrations/catalog", [state](const httplib::Request &request, httplib::Response &response) {
        {
            std::lock_guard lock(state->mutex);
            state->targets.push_back(request.target);
        }
        if (!state->scripted.play("GET /integrations/catalog", response))
            DevBackend::replyJson(response, 200, catalog());
    });
    server.Get(R"(/integrations/([^/]+)/status)",
               [state](const httplib::Request &q, httplib::Response &r) { status(*state, q, r); });
    server.Get(R"(/integrations/([^/]+)/authorize)",
               [state](const httplib::Request &q, httplib::Response &r) { authorize(*state, q, r); });
    server.Delete(R"(/integrations/([^/]+)/disconnect)",
                  [state](const httplib::Request &q, httplib::Response &r) { disconnect(*state, q, r); });
    server.Post(R"(/integrations/([^/]+)/primary)",
                [state](const httplib::Request &q, httplib::Response &r) { primary(*state, q, r); });
}

void scriptConnectionAnswers(DevBackend &backend, const std::string &route, std::vector<ScriptedAnswer> answers)
{
    g_connections.of(backend)->scripted.script(route, std::move(answers));
}

std::optional<QJsonObject> connectionStatusOf(DevBackend &backend, const QString &provider)
{
    std::optional<QJsonObject> body;
    g_connections.with(backend, [&](ConnectionState &state) {
        noteStatusRead(state, provider);
        if (!state.accounts.count(provider))
            return;
        const QJsonArray &accounts = state.accounts[provider];
        body = QJsonObject{{QStringLiteral("connected"), !accounts.isEmpty()}, {QStringLiteral("accounts"), accounts}};
        if (state.primary.count(provider))
            body->insert(QStringLiteral("primary_account"), state.primary[provider]);
    });
    return body;
}

void setConnectionAccounts(DevBackend &backend, const QString &provider, const QJsonArray &accounts,
                           const std::optional<QString> &primary)
{
    g_connections.with(backend, [&](ConnectionState &state) {
        state.accounts[provider] = accounts;
        if (primary)
            state.primary[provider] = *primary;
        else
            state.primary.erase(provider);
    });
}

void scriptConnectAfter(DevBackend &backend, const QString &provider, std::optional<int> statusReads)
{
    g_connections.with(backend, [&](ConnectionState &state) {
        state.accounts[provider] = QJsonArray();
        state.primary.erase(provider);
        state.pending.erase(provider);
        state.connectPlans[provider] = statusReads;
    });
}

void startWithNothingConnected(DevBackend &backend)
{
    g_connections.with(backend, [](ConnectionState &state) {
        for (const QString &id : builtIns) {
            state.accounts[id] = QJsonArray();
            state.primary.erase(id);
        }
    });
}

std::vector<std::string> connectionTargets(DevBackend &backend)
{
    std::vector<std::string> targets;
    g_connections.with(backend, [&](ConnectionState &state) { targets = state.targets; });
    return targets;
}

} // namespace quillstead::devbackend
