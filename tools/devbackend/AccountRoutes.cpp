/*
 * Serves account settings, team, billing and referral calls from memory, with one AccountState for
 * each DevBackend. registerAccountRoutes creates that state and its handlers capture it; the free
 * functions that script failures or read recorded bodies find the same state through g_accounts,
 * so they have an effect only after registration. Client routes first pass admit, which writes the
 * refusal itself, and then lock the state's mutex for as long as they use its fields. Settings
 * belong to a token, while the team and the referrals are shared by all tokens of a backend.
 */
#include "tools/devbackend/AccountRoutes.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/Routes.h"
#include "tools/devbackend/TransportRouteSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>

// The account backend as the client sees it. Every call needs "Authorization: Bearer <token>";
// a token that starts with "expired" is refused with 401, so a client's refresh-and-retry can be
// played. When a minimum client build is set (POST /dev/account/minimum-build {"build": N}), a
// request whose X-Ondi-Client build is lower, or that carries none, is answered 426.
namespace quillstead::devbackend {

namespace {

// sub is the key by which members and requests are found and removed. role stays empty while a
// request is pending.
struct TeamMember
{
    QString sub, email, role;
};

// The mutex guards the other fields, because the HTTP server may run handlers on several threads
// while a test calls the functions below. It is not recursive: admit locks it for itself, so a
// handler must call admit before taking the lock.
struct AccountState
{
    std::mutex mutex;
    // Zero turns the build check off.
    int minimumBuild = 0;
    // The token text is the user's whole identity here, so a client that comes back with a
    // different token starts with other settings.
    std::map<QString, QJsonObject> settingsByToken;
    std::set<QString> seededTokens;
    // Taken from the front, one for each settings POST that carries a JSON object.
    std::deque<int> scriptedSettingsPostStatuses;
    std::map<QString, int> refusedSettingsFields;
    std::vector<QJsonObject> settingsPostBodies;
    bool usersOnboarded = false;
    bool orgExists = false;
    bool autoJoin = false;
    std::vector<TeamMember> members;
    std::vector<TeamMember> pending;
    QJsonArray referees;
};

// An empty body, malformed JSON and a top-level array all give nothing; "{}" gives an empty
// object, which callers accept as a body.
std::optional<QJsonObject> jsonObject(const httplib::Request &request)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(request.body));
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

void replyError(httplib::Response &response, int status, const char *message)
{
    DevBackend::replyJson(response, status, {{QStringLiteral("error"), QString::fromLatin1(message)}});
}

// The bearer token, or nothing after answering 401 or 426.
std::optional<QString> admit(AccountState &state, const httplib::Request &request, httplib::Response &response)
{
    const std::string header = request.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    // rfind with position 0 can match only at the start, so this is a starts-with test. A missing
    // header reads as an empty string and fails it too; the size comparison refuses a prefix with
    // no token after it.
    if (header.rfind(prefix, 0) != 0 || header.size() == prefix.size()) {
        replyError(response, 401, "missing bearer token");
        return std::nullopt;
    }
    const QString token = QString::fromStdString(header.substr(prefix.size()));
    if (token.startsWith(QLatin1String("expired"))) {
        replyError(response, 401, "token expired");
        return std::nullopt;
    }
    int minimum = 0;
    {
        // The minimum is copied under a short lock that ends before any reply, which leaves the
        // caller free to lock the same mutex afterwards.
        std::lock_guard lock(state.mutex);
        minimum = state.minimumBuild;
    }
    if (minimum > 0) {
        const QString client = QString::fromStdString(request.get_header_value("X-Ondi-Client"));
        // Takes the whole number between the first slash and the next dot: "app/120.3" gives
        // "120.3", then 120, which is refused when the minimum is 121. A missing header, a value
        // without a slash or one that is not a number gives 0, below any minimum that reaches this
        // point.
        const int build = client.section(QLatin1Char('/'), 1).section(QLatin1Char('.'), 0, 0).toInt();
        if (build < minimum) {
            DevBackend::replyJson(response, 426, {{QStringLiteral("code"), QStringLiteral("client_update_required")}});
            return std::nullopt;
        }
    }
    return token;
}

// Reads the state without locking, so the caller must hold the mutex. Before a team exists the
// lists are still sent, but the org key is left out.
QJsonObject teamView(const AccountState &state)
{
    const auto rows = [](const std::vector<TeamMember> &list, bool withRole) {
        QJsonArray array;
        for (const TeamMember &m : list) {
            QJsonObject row{{QStringLiteral("cognito_sub"), m.sub}, {QStringLiteral("email"), m.email}};
            // Members and requests share this row builder: members show a role, requests a fixed
            // request time instead.
            if (withRole)
                row.insert(QStringLiteral("role"), m.role);
            else
                row.insert(QStringLiteral("requested_at"), QStringLiteral("2026-01-15T09:00:00Z"));
            array.append(row);
        }
        return array;
    };
    QJsonObject view{{QStringLiteral("members"), rows(state.members, true)},
                     {QStringLiteral("is_admin"), state.orgExists},
                     {QStringLiteral("pending_requests"), rows(state.pending, false)},
                     {QStringLiteral("auto_join"), state.autoJoin}};
    if (state.orgExists)
        view.insert(QStringLiteral("org"),
                    QJsonObject{{QStringLiteral("status"), QStringLiteral("active")},
                                {QStringLiteral("admin_sub"), QStringLiteral("dev-user")}});
    return view;
}

// Removes the first match only, so a sub that was added twice needs two calls. An absent sub
// arrives as an empty string, matches no entry and gives false.
bool eraseBySub(std::vector<TeamMember> &list, const QString &sub, TeamMember *taken = nullptr)
{
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->sub == sub) {
            // Copied before the erase, which invalidates the iterator; the return right after
            // keeps the loop from stepping it.
            if (taken)
                *taken = *it;
            list.erase(it);
            return true;
        }
    }
    return false;
}

// Links a backend to its state, so that functions given only the DevBackend reach the object its
// route handlers use.
transport::PerBackend<AccountState> g_accounts;

// A user the server counts as onboarded has its completion date before anything is written.
void seedIfOnboarded(AccountState &state, const QString &token)
{
    // The caller holds the mutex. try_emplace leaves an existing entry alone, so a token that
    // already has settings does not gain the date when the switch is turned on later.
    if (state.usersOnboarded)
        state.settingsByToken.try_emplace(
            token, QJsonObject{{QStringLiteral("onboarding_completed_at"), QStringLiteral("2026-01-15T09:00:00Z")}});
}

} // namespace

// Replaces whatever is left of an earlier script; an empty list cancels it. With {503, 500} the
// next two settings POSTs fail in that order and the third is handled normally.
void failUserSettingsPosts(DevBackend &backend, std::vector<int> statuses)
{
    if (const auto state = g_accounts.of(backend)) {
        std::lock_guard lock(state->mutex);
        state->scriptedSettingsPostStatuses.assign(statuses.begin(), statuses.end());
    }
}

// Status 0 lifts the refusal of the field; any other value is the status answered while the field
// is present in an update.
void refuseUserSettingsField(DevBackend &backend, const QString &field, int status)
{
    if (const auto state = g_accounts.of(backend)) {
        std::lock_guard lock(state->mutex);
        if (status == 0)
            state->refusedSettingsFields.erase(field);
        else
            state->refusedSettingsFields[field] = status;
    }
}

// Returns a copy made under the lock, so the caller can go through it while the server keeps
// recording.
std::vector<QJsonObject> userSettingsPostBodies(DevBackend &backend)
{
    if (const auto state = g_accounts.of(backend)) {
        std::lock_guard lock(state->mutex);
        return state->settingsPostBodies;
    }
    return {};
}

// Takes effect when a token's settings are next read or updated. Switching it off again does not
// remove dates already stored.
void setUsersOnboarded(DevBackend &backend, bool onboarded)
{
    if (const auto state = g_accounts.of(backend)) {
        std::lock_guard lock(state->mutex);
        state->usersOnboarded = onboarded;
    }
}

// The handlers capture the state, and those that build links also keep a raw pointer to the
// backend, which therefore has to outlive them.
void registerAccountRoutes(DevBackend &backend)
{
    auto state = g_accounts.create(backend);
    httplib::Server &server = backend.server();
    // The port is known only once the server listens: links are made per request.
    DevBackend *owner = &backend;

    // The one route here that does not call admit, so the limit can be changed without a token and
    // lifted again while clients are being refused.
    server.Post("/dev/account/minimum-build", [state](const httplib::Request &request, httplib::Response &response) {
        const auto body = jsonObject(request);
        std::lock_guard lock(state->mutex);
        // A body that is not an object, or a build that is missing or sent as a string, counts as
        // 0 and so removes the limit.
        state->minimumBuild = body ? body->value(QStringLiteral("build")).toInt() : 0;
        DevBackend::replyJson(response, 200, {{QStringLiteral("ok"), true}});
    });

    // User settings: one object per token; 404 until something was written.
    server.Get("/v1/user/settings", [state](const httplib::Request &request, httplib::Response &response) {
        const auto token = admit(*state, request, response);
        if (!token)
            return;
        std::lock_guard lock(state->mutex);
        // Seeding comes before the lookup, so an onboarded user who never wrote anything gets 200
        // with the completion date, not 404.
        seedIfOnboarded(*state, *token);
        const auto it = state->settingsByToken.find(*token);
        if (it == state->settingsByToken.end())
            return replyError(response, 404, "no settings");
        DevBackend::replyJson(response, 200, it->second);
    });
    server.Post("/v1/user/settings", [state](const httplib::Request &request, httplib::Response &response) {
        const auto token = admit(*state, request, response);
        if (!token)
            return;
        const auto update = jsonObject(request);
        if (!update)
            return replyError(response, 400, "body is not a JSON object");
        std::lock_guard lock(state->mutex);
        // Recorded before the script and the refused fields are looked at, so a test also sees the
        // bodies of attempts that failed. Requests turned away by admit or without a JSON object
        // are not recorded.
        state->settingsPostBodies.push_back(*update);
        // A scripted status is used up before fields are checked, so it wins over a refused field
        // in the same update.
        if (!state->scriptedSettingsPostStatuses.empty()) {
            const int status = state->scriptedSettingsPostStatuses.front();
            state->scriptedSettingsPostStatuses.pop_front();
            // droppedConnection is a marker in the script, not a status to send.
            if (status == droppedConnection) {
                // The head, then the connection closes before the body it announced.
                response.status = 502;
                response.set_content_provider(2, "application/json",
                                              [](size_t, size_t, httplib::DataSink &) { return false; });
                return;
            }
            return replyError(response, status, "scripted failure");
        }
        // One refused field rejects the whole update and nothing is stored. The map is ordered by
        // field name, so with two refused fields present the first in that order decides the
        // status.
        for (const auto &[field, status] : state->refusedSettingsFields) {
            if (update->contains(field))
                return replyError(response, status, "setting refused");
        }
        // Has to run before the operator[] below, which creates an empty entry and would leave
        // try_emplace nothing to do. Values in the update are then written over the seeded date.
        seedIfOnboarded(*state, *token);
        QJsonObject &settings = state->settingsByToken[*token];
        // A cleared setting is answered as null from then on, so every device learns of it.
        for (auto it = update->begin(); it != update->end(); ++it)
            settings.insert(it.key(), it.value());
        response.status = 204;
    });

    server.Post("/v1/internal/seed-defaults", [state](const httplib::Request &request, httplib::Response &response) {
        const auto token = admit(*state, request, response);
        if (!token)
            return;
        // The timezone is only required to be a string; its value is neither checked further nor
        // kept.
        const auto body = jsonObject(request);
        if (!body || !body->value(QStringLiteral("timezone")).isString())
            return replyError(response, 400, "timezone missing");
        std::lock_guard lock(state->mutex);
        // insert reports true only when the token was not yet in the set: the first call answers
        // true for both flags, a repeat answers false, still with 200.
        const bool first = state->seededTokens.insert(*token).second;
        DevBackend::replyJson(response, 200,
                              {{QStringLiteral("cron_created"), first}, {QStringLiteral("session_created"), first}});
    });

    server.Get("/billing/status", [state](const httplib::Request &request, httplib::Response &response) {
        if (!admit(*state, request, response))
            return;
        std::lock_guard lock(state->mutex);
        QJsonObject status{{QStringLiteral("invite_kind"), QStringLiteral("team")},
                           {QStringLiteral("is_org_admin"), state->orgExists}};
        // Without a team the permissions key is absent, not an empty array.
        if (state->orgExists)
            status.insert(QStringLiteral("org_permissions"), QJsonArray{QStringLiteral("members:manage")});
        DevBackend::replyJson(response, 200, status);
    });

    server.Get("/billing/team", [state](const httplib::Request &request, httplib::Response &response) {
        if (!admit(*state, request, response))
            return;
        std::lock_guard lock(state->mutex);
        DevBackend::replyJson(response, 200, teamView(*state));
    });
    server.Post("/billing/team/create", [state](const httplib::Request &request, httplib::Response &response) {
        if (!admit(*state, request, response))
            return;
        std::lock_guard lock(state->mutex);
        if (state->orgExists)
            return replyError(response, 409, "team exists");
        state->orgExists = true;
        // The assignment replaces the list, so anyone who joined through auto-join before the team
        // was created is dropped. Pending requests stay.
        state->members = {{QStringLiteral("dev-user"), QStringLiteral("dev@example.com"), QStringLiteral("admin")}};
        response.status = 204;
    });
    server.Post("/billing/team/invite", [state, owner](const httplib::Request &request, httplib::Response &response) {
        if (!admit(*state, request, response))
            return;
        const auto body = jsonObject(request);
        // Containing an "@" is the whole test of the address. A missing email or one that is not a
        // string reads as empty and is refused.
        if (!body || !body->value(QStringLiteral("email")).toString().contains(QLatin1Char('@')))
            return replyError(response, 400, "email missing");
        // Id128 writes 32 hex digits without braces or hyphens, ready for a URL path. The token is
        // not stored, so an invite leaves the team and its requests unchanged and needs no lock.
        const QString token = QUuid::createUuid().toString(QUuid::Id128);
        DevBackend::replyJson(response, 200,
                              {{QStringLiteral("invite_link"), owner->baseUrl() + QStringLiteral("/join/") + token},
                               {QStringLiteral("token"), token}});
    });
    server.Post("/billing/team/remove", [state](const httplib::Request &request, httplib::Response &response) {
        if (!admit(*state, request, response))
            return;
        const auto body = jsonObject(request);
        std::lock_guard lock(state->mutex);
        // The check for a body comes first, so value() is not called on an empty optional.
        if (!body || !eraseBySub(state->members, body->value(QStringLiteral("cognito_sub")).toString()))
            return replyError(response, 404, "no such member");
        response.status = 204;
    });
    server.Post("/billing/team/request-join", [state](const httplib::Request &request, httplib::Response &response) {
        if (!admit(*state, request, response))
            return;
        std::lock_guard lock(state->mutex);
        // With auto-join on, the joiner skips the pending list. The identity is the same fixed one
        // for any token, and repeated calls add further rows with the same sub.
        if (state->autoJoin) {
            state->members.push_back(
                {QStringLiteral("joiner"), QStringLiteral("joiner@example.com"), QStringLiteral("member")});
            return DevBackend::replyJson(response, 200, {{QStringLiteral("status"), QStringLiteral("joined")}});
        }
        state->pending.push_back({QStringLiteral("joiner"), QStringLiteral("joiner@example.com"), {}});
        DevBackend::replyJson(response, 200, {{QStringLiteral("status"), QStringLiteral("requested")}});
    });
    // Builds both handlers: each takes the request off the pending list, and approve alone decides
    // whether the person becomes a member.
    const auto decide = [state](bool approve) {
        return [state, approve](const httplib::Request &request, httplib::Response &response) {
            if (!admit(*state, request, response))
                return;
            const auto body = jsonObject(request);
            std::lock_guard lock(state->mutex);
            TeamMember taken;
            // The key is "sub" here, while removing a member expects "cognito_sub". The copy in
            // taken is needed because the entry is gone once eraseBySub returns.
            if (!body || !eraseBySub(state->pending, body->value(QStringLiteral("sub")).toString(), &taken))
                return replyError(response, 404, "no such request");
            if (approve)
                state->members.push_back({taken.sub, taken.email, QStringLiteral("member")});
            response.status = 204;
        };
    };
    server.Post("/billing/team/requests/approve", decide(true));
    server.Post("/billing/team/requests/deny", decide(false));
    server.Post("/billing/team/auto-join", [state](const httplib::Request &request, httplib::Response &response) {
        if (!admit(*state, request, response))
            return;
        const auto body = jsonObject(request);
        // The type is checked because toBool turns anything that is not a boolean, such as 1 or
        // "true", into false, which would switch auto-join off without an error.
        if (!body || !body->value(QStringLiteral("enabled")).isBool())
            return replyError(response, 400, "enabled must be a boolean");
        std::lock_guard lock(state->mutex);
        state->autoJoin = body->value(QStringLiteral("enabled")).toBool();
        response.status = 204;
    });

    server.Get("/billing/referral", [state, owner](const httplib::Request &request, httplib::Response &response) {
        if (!admit(*state, request, response))
            return;
        std::lock_guard lock(state->mutex);
        // pending is a flag for whether anyone was invited, not a count. converted stays 0, since
        // no route here moves a referee on from "pending".
        DevBackend::replyJson(response, 200,
                              {{QStringLiteral("code"), QStringLiteral("DEV123")},
                               {QStringLiteral("link"), owner->baseUrl() + QStringLiteral("/r/DEV123")},
                               {QStringLiteral("converted"), 0},
                               {QStringLiteral("pending"), !state->referees.isEmpty()},
                               {QStringLiteral("referees"), state->referees}});
    });
    server.Post(
        "/billing/referral/invite", [state, owner](const httplib::Request &request, httplib::Response &response) {
            if (!admit(*state, request, response))
                return;
            const auto body = jsonObject(request);
            if (!body || !body->value(QStringLiteral("email")).toString().contains(QLatin1Char('@')))
                return replyError(response, 400, "email missing");
            std::lock_guard lock(state->mutex);
            // Unlike a team invite this one is remembered, and the next GET lists it. Inviting the
            // same address twice gives two entries.
            state->referees.append(QJsonObject{{QStringLiteral("email"), body->value(QStringLiteral("email"))},
                                               {QStringLiteral("status"), QStringLiteral("pending")}});
            DevBackend::replyJson(response, 200,
                                  {{QStringLiteral("ok"), true},
                                   {QStringLiteral("invite_link"), owner->baseUrl() + QStringLiteral("/r/DEV123")}});
        });
}

} // namespace quillstead::devbackend
