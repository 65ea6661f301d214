/*
 * Serves the vault routes from an in-memory list of logins and an audit log, both held in one
 * VaultState per backend. registerVaultRoutes creates that state and wraps the handlers in a
 * lambda that offers each request to the scripted answers first and runs the handler only if they
 * decline it. Handlers that need a body check it before taking the state's mutex, then read or
 * change the lists and reply while still holding it. The script functions find the same state
 * through the backend, so registration has to come first.
 */
#include "tools/devbackend/VaultRoutes.h"

#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/TransportRouteSupport.h"

#include <QDateTime>
#include <QJsonArray>

namespace quillstead::devbackend {

namespace {

using namespace transport;

// Has to equal the key that registerVaultRoutes builds for the save handler (method, one space,
// path), or answers scripted for saving would not be found.
const std::string vaultRoute = "POST /chat/vault";

struct Login
{
    QString site;
    QString username;
    QString updatedAt;
};

// The mutex guards logins and audit; scripted is used without taking it. Both g_vault and the
// registered handlers share ownership of the state.
struct VaultState
{
    ScriptedAnswers scripted;
    std::mutex mutex;
    std::vector<Login> logins;
    // Kept in order of arrival: record appends behind these, so the first save on a fresh state
    // makes a fourth entry.
    QJsonArray audit{
        QJsonObject{{QStringLiteral("site"), QStringLiteral("bank.quillstead.test")},
                    {QStringLiteral("action"), QStringLiteral("fill")},
                    {QStringLiteral("source"), QStringLiteral("agent")},
                    {QStringLiteral("outcome"), QStringLiteral("ok")},
                    {QStringLiteral("at"), QStringLiteral("2026-03-02T09:00:00.125Z")}},
        QJsonObject{{QStringLiteral("site"), QStringLiteral("shop.quillstead.test")},
                    {QStringLiteral("action"), QStringLiteral("add")},
                    {QStringLiteral("source"), QStringLiteral("user")},
                    {QStringLiteral("outcome"), QStringLiteral("ok")},
                    {QStringLiteral("at"), QStringLiteral("2026-03-03T10:30:00Z")}},
        QJsonObject{{QStringLiteral("site"), QStringLiteral("shop.quillstead.test")},
                    {QStringLiteral("action"), QStringLiteral("rotate")},
                    {QStringLiteral("source"), QStringLiteral("user")},
                    {QStringLiteral("outcome"), QStringLiteral("failed")},
                    {QStringLiteral("at"), QStringLiteral("yesterday")}},
    };
};

PerBackend<VaultState> g_vault;

QString now()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// The caller must already hold state.mutex, since this changes the audit array without locking.
void record(VaultState &state, const QString &site, const char *action)
{
    state.audit.append(QJsonObject{{QStringLiteral("site"), site},
                                   {QStringLiteral("action"), QLatin1String(action)},
                                   {QStringLiteral("source"), QStringLiteral("user")},
                                   {QStringLiteral("outcome"), QStringLiteral("ok")},
                                   {QStringLiteral("at"), now()}});
}

using Handler = void (*)(VaultState &, const httplib::Request &, httplib::Response &);

void save(VaultState &state, const httplib::Request &request, httplib::Response &response)
{
    const std::optional<QJsonObject> body = jsonBody(request);
    // A missing "site" reads as undefined and fails isString, so it gets the same 400 as an
    // unreadable body. An empty string passes.
    if (!body || !body->value(u"site").isString())
        return replyError(response, 400, QStringLiteral("a login needs a site"));
    const QString site = body->value(u"site").toString();
    // A missing or non-string username becomes an empty string, which also replaces the name of a
    // login already stored.
    const QString username = body->value(u"username").toString();
    std::lock_guard lock(state.mutex);
    // Sites match exactly, case included. Updating in place keeps one login per site: saving the
    // same site twice leaves one entry in the list but logs "add", then "save".
    auto found = std::find_if(state.logins.begin(), state.logins.end(), [&](const Login &l) { return l.site == site; });
    if (found != state.logins.end()) {
        found->username = username;
        found->updatedAt = now();
        record(state, site, "save");
    } else {
        state.logins.push_back({site, username, now()});
        record(state, site, "add");
    }
    DevBackend::replyJson(response, 200, {{QStringLiteral("ok"), true}});
}

void list(VaultState &state, const httplib::Request &, httplib::Response &response)
{
    std::lock_guard lock(state.mutex);
    QJsonArray sites;
    for (const Login &login : state.logins)
        sites.append(QJsonObject{{QStringLiteral("site"), login.site},
                                 {QStringLiteral("username"), login.username},
                                 {QStringLiteral("updated_at"), login.updatedAt}});
    DevBackend::replyJson(response, 200, {{QStringLiteral("sites"), sites}});
}

void remove(VaultState &state, const httplib::Request &request, httplib::Response &response)
{
    const std::optional<QJsonObject> body = jsonBody(request);
    if (!body || !body->value(u"site").isString())
        return replyError(response, 400, QStringLiteral("expected {\"site\"}"));
    const QString site = body->value(u"site").toString();
    std::lock_guard lock(state.mutex);
    // A site that is not stored is no error: nothing is erased, yet the "delete" entry is logged
    // and the answer is ok.
    std::erase_if(state.logins, [&](const Login &login) { return login.site == site; });
    record(state, site, "delete");
    DevBackend::replyJson(response, 200, {{QStringLiteral("ok"), true}});
}

void audit(VaultState &state, const httplib::Request &, httplib::Response &response)
{
    std::lock_guard lock(state.mutex);
    DevBackend::replyJson(response, 200, {{QStringLiteral("entries"), state.audit}});
}

} // namespace

void scriptVaultAnswers(DevBackend &backend, std::vector<ScriptedAnswer> answers)
{
    scriptVaultRouteAnswers(backend, vaultRoute, std::move(answers));
}

void scriptVaultRouteAnswers(DevBackend &backend, const std::string &route, std::vector<ScriptedAnswer> answers)
{
    // Only valid after registerVaultRoutes on this backend, because of() yields a null pointer for
    // one that was never registered.
    g_vault.of(backend)->scripted.script(route, std::move(answers));
}

void registerVaultRoutes(DevBackend &backend)
{
    const auto state = g_vault.create(backend);
    // Everything is captured by value because the handlers outlive this call. The key, such as
    // "GET /chat/vault/audit", is what scriptVaultRouteAnswers must be given as its route.
    const auto serve = [state](const char *method, const char *path, Handler handler) {
        const std::string key = std::string(method) + " " + path;
        return [state, key, handler](const httplib::Request &request, httplib::Response &response) {
            if (state->scripted.playOrRefuse(key, request, response))
                return;
            handler(*state, request, response);
        };
    };
    backend.server().Post("/chat/vault", serve("POST", "/chat/vault", &save));
    backend.server().Get("/chat/vault", serve("GET", "/chat/vault", &list));
    backend.server().Post("/chat/vault/delete", serve("POST", "/chat/vault/delete", &remove));
    backend.server().Get("/chat/vault/audit", serve("GET", "/chat/vault/audit", &audit));
}

} // namespace quillstead::devbackend
