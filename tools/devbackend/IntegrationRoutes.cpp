/*
 * Answers the integration calls: token minting, account status, mail changes, issues, connecting,
 * writing and cron jobs. Each handler first calls admit, which may finish the request itself with
 * a 401 or a scripted answer; only otherwise does the handler build its own reply. Some results
 * depend on other route groups: a minted Google token is registered with the Gmail side, the
 * status asks the connection side first, and cron jobs are passed on whole.
 * registerIntegrationRoutes must run before scriptIntegrationAnswers, which uses the state it
 * creates without a check.
 */
#include "tools/devbackend/IntegrationRoutes.h"

#include "tools/devbackend/ConnectionRoutes.h"
#include "tools/devbackend/CronRoutes.h"
#include "tools/devbackend/GmailRoutes.h"
#include "tools/devbackend/Routes.h"
#include "tools/devbackend/TransportRouteSupport.h"

#include <QJsonArray>

namespace quillstead::devbackend {

namespace {

using namespace transport;

struct IntegrationState
{
    std::mutex mutex;
    ScriptedAnswers scripted; // "METHOD path"
    // One count for both providers: a Google token numbered 1 is followed by a Microsoft token
    // numbered 2.
    int minted = 0;
    int issues = 0;
};

PerBackend<IntegrationState> g_integrations;

// Answers 401 or a scripted answer and returns false, or returns true for the route's own answer.
bool admit(DevBackend &backend, const httplib::Request &request, httplib::Response &response)
{
    const std::string token = request.get_header_value("Authorization");
    // Any token beginning with "expired", such as "expired-1", is refused like a missing one. This
    // comes before the scripts, so a refused call uses none.
    if (!hasBearer(request) || token.rfind("Bearer expired", 0) == 0) {
        replyError(response, 401, QStringLiteral("unauthorized"));
        return false;
    }
    // The key is built from the path as requested, for example "POST /integrations/google/token",
    // so a script for one provider leaves the other alone. play reports whether it answered, hence
    // the negation.
    return !g_integrations.of(backend)->scripted.play(request.method + " " + request.path, response);
}

// The member pointer picks the counter. Raising and reading it under one lock keeps two requests
// from getting the same number; the first is 1.
int next(DevBackend &backend, int IntegrationState::*counter)
{
    const auto state = g_integrations.of(backend);
    std::lock_guard lock(state->mutex);
    return ++((*state).*counter);
}

// The address of a mailbox the status lists, by its account key.
std::optional<QString> listedAddress(const QString &provider, const QString &accountKey)
{
    if (accountKey == provider + QLatin1String("-1"))
        return QStringLiteral("me@") + provider + QStringLiteral(".example");
    if (provider == QLatin1String("google") && accountKey == QLatin1String("google-2"))
        return QStringLiteral("work@google.example");
    return std::nullopt;
}

void mintToken(DevBackend &backend, const httplib::Request &request, httplib::Response &response)
{
    if (!admit(backend, request, response))
        return;
    const QString provider = QString::fromStdString(request.matches[1]);
    // A missing body, one that is not an object and a missing or non-text account all end up as
    // the empty string.
    const QString account = jsonBody(request).value_or(QJsonObject()).value(QStringLiteral("account")).toString();
    // Drawn only after admit has let the request through, so refused or scripted calls leave no
    // gaps in the token numbers.
    const int serial = next(backend, &IntegrationState::minted);
    const QString token = provider + QStringLiteral("-access-%1").arg(serial);
    const QString email
        = listedAddress(provider, account)
              .value_or(account.isEmpty() ? QStringLiteral("default@") + provider + QStringLiteral(".example")
                                          : account);
    // A Google token opens the mailbox of its account, as the real mint's would.
    if (provider == QLatin1String("google"))
        mapGmailToken(backend, token, email);
    QJsonObject answer{{QStringLiteral("access_token"), token},
                       {QStringLiteral("expires_in"), 3600},
                       {QStringLiteral("email"), email}};
    if (provider == QLatin1String("microsoft")) {
        answer.insert(QStringLiteral("tenant_id"), QStringLiteral("dev-tenant"));
        answer.insert(QStringLiteral("account_type"), QStringLiteral("work_school"));
    }
    DevBackend::replyJson(response, 200, answer);
}

// Slack and Linear accounts are named by team and ignore the address; the others carry it as their
// email. Serial 1 gives the key "slack-1", "Dev Team 1" and, for Slack alone, "T001".
QJsonObject devAccount(const QString &provider, int serial, const QString &address, bool primary)
{
    QJsonObject account{
        {QStringLiteral("account_key"), provider + QStringLiteral("-%1").arg(serial)},
        {QStringLiteral("primary"), primary},
        {QStringLiteral("status"), QStringLiteral("active")},
        {QStringLiteral("scopes_granted"), QJsonArray{QStringLiteral("read"), QStringLiteral("write")}}};
    if (provider == QLatin1String("slack") || provider == QLatin1String("linear")) {
        account.insert(QStringLiteral("team_name"), QStringLiteral("Dev Team %1").arg(serial));
        if (provider == QLatin1String("slack"))
            account.insert(QStringLiteral("team_id"), QStringLiteral("T00%1").arg(serial));
    } else {
        account.insert(QStringLiteral("email"), address);
    }
    return account;
}

// A returning user has every provider connected until the connection routes change its accounts.
void integrationStatus(DevBackend &backend, const httplib::Request &request, httplib::Response &response)
{
    if (!admit(backend, request, response))
        return;
    const QString provider = QString::fromStdString(request.matches[1]);
    // Once the connection side has a status for the provider, it replaces the built-in answer
    // entirely; the two are not merged.
    if (const std::optional<QJsonObject> changed = connectionStatusOf(backend, provider))
        return DevBackend::replyJson(response, 200, *changed);
    DevBackend::replyJson(response, 200,
                          {{QStringLiteral("connected"), true},
                           {QStringLiteral("primary_account"), provider + QStringLiteral("-1")},
                           {QStringLiteral("accounts"), builtInAccounts(provider)}});
}

// Only reports a count and changes no mailbox. A body with thread_id counts as 1 whatever ids it
// lists, otherwise the ids are counted, and a body with neither gives 0.
void modifyGmail(DevBackend &backend, const httplib::Request &request, httplib::Response &response)
{
    if (!admit(backend, request, response))
        return;
    const QJsonObject body = jsonBody(request).value_or(QJsonObject());
    const QJsonArray ids = body.value(QStringLiteral("message_ids")).toArray();
    DevBackend::replyJson(
        response, 200,
        {{QStringLiteral("ok"), true},
         {QStringLiteral("modified"), body.contains(QStringLiteral("thread_id")) ? 1 : int(ids.size())}});
}

// The request body is not looked at. Accepted calls are numbered from "ENG-1", and the link ends
// in the same identifier.
void createLinearIssue(DevBackend &backend, const httplib::Request &request, httplib::Response &response)
{
    if (!admit(backend, request, response))
        return;
    const QString identifier = QStringLiteral("ENG-%1").arg(next(backend, &IntegrationState::issues));
    DevBackend::replyJson(
        response, 200,
        {{QStringLiteral("ok"), true},
         {QStringLiteral("issue"),
          QJsonObject{{QStringLiteral("identifier"), identifier},
                      {QStringLiteral("url"), QStringLiteral("https://linear.example/issue/") + identifier}}}});
}

// Shared by connecting, disconnecting and writing, which differ only in the key under which their
// scripts are looked up.
void answerOk(DevBackend &backend, const httplib::Request &request, httplib::Response &response)
{
    if (!admit(backend, request, response))
        return;
    DevBackend::replyJson(response, 200, {{QStringLiteral("ok"), true}});
}

void cronJob(DevBackend &backend, const httplib::Request &request, httplib::Response &response)
{
    if (!admit(backend, request, response))
        return;
    // The Authorization header is passed with its "Bearer " prefix still on, and a body that is
    // not a JSON object arrives as an empty one.
    answerCronJob(backend, request.get_header_value("Authorization"), jsonBody(request).value_or(QJsonObject()),
                  response);
}

} // namespace

// The optionals can be dereferenced because listedAddress knows the "-1" key of every provider,
// and "google-2" is asked for only when the provider is Google. The first account is the primary
// one, matching the status reply.
QJsonArray builtInAccounts(const QString &provider)
{
    QJsonArray accounts{devAccount(provider, 1, *listedAddress(provider, provider + QStringLiteral("-1")), true)};
    if (provider == QLatin1String("google"))
        accounts.append(devAccount(provider, 2, *listedAddress(provider, QStringLiteral("google-2")), false));
    return accounts;
}

// The path must be a concrete one as a client sends it, not a route pattern, because admit looks
// it up by the request's own path.
void scriptIntegrationAnswers(DevBackend &backend, const std::string &method, const std::string &path,
                              std::vector<ScriptedAnswer> answers)
{
    g_integrations.of(backend)->scripted.script(method + " " + path, std::move(answers));
}

void registerIntegrationRoutes(DevBackend &backend)
{
    // Has to exist before the first request, since admit and next use the state without testing
    // for null.
    g_integrations.create(backend);
    auto &server = backend.server();
    DevBackend *self = &backend;
    // The group captured here is the provider name that mintToken reads. Names outside the list
    // match no route in this function, so the handler needs no case for them.
    server.Post(R"(/integrations/(google|microsoft)/token)",
                [self](const httplib::Request &q, httplib::Response &r) { mintToken(*self, q, r); });
    server.Get(R"(/integrations/(slack|google|microsoft|linear)/status)",
               [self](const httplib::Request &q, httplib::Response &r) { integrationStatus(*self, q, r); });
    server.Post("/integrations/google/gmail-modify",
                [self](const httplib::Request &q, httplib::Response &r) { modifyGmail(*self, q, r); });
    server.Post("/integrations/linear/create-issue",
                [self](const httplib::Request &q, httplib::Response &r) { createLinearIssue(*self, q, r); });
    server.Post("/v1/integrations/connect",
                [self](const httplib::Request &q, httplib::Response &r) { answerOk(*self, q, r); });
    server.Delete("/v1/integrations/connect",
                  [self](const httplib::Request &q, httplib::Response &r) { answerOk(*self, q, r); });
    server.Post("/v1/integrations/write",
                [self](const httplib::Request &q, httplib::Response &r) { answerOk(*self, q, r); });
    server.Post("/v1/internal/cron-job",
                [self](const httplib::Request &q, httplib::Response &r) { cronJob(*self, q, r); });
}

} // namespace quillstead::devbackend
