/*
 * Imitates the upload endpoints for client logs and feedback, with answers that a test can queue
 * ahead of time. A request first takes the next queued answer for its path; without one it goes
 * through the token check (except on the anonymous route), the JSON parse and the field checks,
 * and the first failure decides the answer. Accepted data is counted or given an id, not stored
 * here. Each backend has its own state, which scripting finds through a global map and the
 * handlers hold themselves. Routes must be registered before answers are queued, or those answers
 * are dropped.
 */
#include "tools/devbackend/DiagnosticsRoutes.h"

#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/Routes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUuid>

#include <deque>
#include <map>
#include <memory>
#include <mutex>

namespace quillstead::devbackend {

namespace {

// The largest batches still accepted: with a token 50 events pass and 51 are refused, signed out
// 20 pass and 21 are refused.
constexpr int kMaxSignedInBatch = 50;
constexpr int kMaxAnonBatch = 20;

struct DiagnosticsState
{
    std::mutex mutex;
    std::map<std::string, std::deque<int>> scripted;

    // The scripted status for this request, or 0.
    int takeScripted(const std::string &path)
    {
        // Handlers run on the server's threads while a test may still be adding answers, so taking
        // one needs the lock. A queued 0 is removed as well: with 0 and 503 queued, the first
        // request is handled normally and the second fails with 503.
        std::lock_guard lock(mutex);
        auto &queue = scripted[path];
        if (queue.empty())
            return 0;
        const int status = queue.front();
        queue.pop_front();
        return status;
    }
};

// Guards only the map; a state's own mutex guards its queues. No code here holds both at once.
std::mutex g_statesMutex;
std::map<const DevBackend *, std::shared_ptr<DiagnosticsState>> g_states;

std::shared_ptr<DiagnosticsState> stateFor(const DevBackend &backend)
{
    std::lock_guard lock(g_statesMutex);
    // Looking up an unknown backend inserts a null pointer, so callers must check the result.
    return g_states[&backend];
}

void replyError(httplib::Response &response, int status, const QString &message)
{
    DevBackend::replyJson(response, status, {{QStringLiteral("error"), message}});
}

bool hasBearer(const httplib::Request &request)
{
    // The prefix "Bearer " is 7 characters long, so a size above 7 means that at least one more
    // character follows. The token itself is not compared with anything.
    const std::string value = request.get_header_value("Authorization");
    return value.rfind("Bearer ", 0) == 0 && value.size() > 7;
}

std::optional<QJsonObject> jsonBody(const httplib::Request &request)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(request.body), &error);
    // An array parses without error but is refused too, so callers can rely on having an object.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// Empty when the member is a string; else what is wrong with it.
QString requireString(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).isString() ? QString()
                                                       : QStringLiteral("missing or non-string \"%1\"").arg(key);
}

// The reason an upload body is refused, or empty when it is good.
QString checkClientLogBody(const QJsonObject &body, bool anonymous)
{
    QStringList keys = {"platform", "app_version", "os_version", "session_id"};
    if (anonymous)
        keys.append("install_id");
    for (const QString &key : keys) {
        // The byte array from toUtf8() lives until the call is over, which is long enough because
        // requireString copies the key into its message.
        if (const QString problem = requireString(body, key.toUtf8().constData()); !problem.isEmpty())
            return problem;
    }
    const QJsonValue events = body.value(QStringLiteral("events"));
    if (!events.isArray())
        return QStringLiteral("\"events\" must be an array");
    const QJsonArray list = events.toArray();
    // An empty array passes and is later answered as 0 accepted.
    if (list.size() > (anonymous ? kMaxAnonBatch : kMaxSignedInBatch))
        return QStringLiteral("too many events");
    static const QSet<QString> anonAreas
        = {QStringLiteral("auth"), QStringLiteral("onboarding"), QStringLiteral("keychain")};
    for (const QJsonValue &item : list) {
        // An item that is no object turns into an empty one here, so it is refused for its missing
        // "ts".
        const QJsonObject event = item.toObject();
        for (const char *key : {"ts", "area", "event"}) {
            if (const QString problem = requireString(event, key); !problem.isEmpty())
                return QStringLiteral("event: ") + problem;
        }
        const QJsonValue context = event.value(QStringLiteral("context"));
        // Leaving the context out is fine, but an explicit null is neither undefined nor an object
        // and is refused.
        if (!context.isUndefined() && !context.isObject())
            return QStringLiteral("event: \"context\" must be an object");
        if (anonymous && !anonAreas.contains(event.value(QStringLiteral("area")).toString()))
            return QStringLiteral("event: area not allowed while signed out");
    }
    return {};
}

QString checkFeedbackBody(const QJsonObject &body)
{
    for (const char *key : {"kind", "title", "message", "app_version", "os_version"}) {
        if (const QString problem = requireString(body, key); !problem.isEmpty())
            return problem;
    }
    static const QSet<QString> kinds = {QStringLiteral("bug"), QStringLiteral("feature"), QStringLiteral("question")};
    if (!kinds.contains(body.value(QStringLiteral("kind")).toString()))
        return QStringLiteral("unknown \"kind\"");
    if (body.value(QStringLiteral("title")).toString().trimmed().isEmpty()
        || body.value(QStringLiteral("message")).toString().trimmed().isEmpty())
        return QStringLiteral("empty title or message");
    const QJsonValue email = body.value(QStringLiteral("from_email"));
    if (!email.isUndefined() && !email.isString())
        return QStringLiteral("non-string \"from_email\"");
    return {};
}

// The next scripted answer of the request's path; false when none is queued.
bool playScripted(DiagnosticsState &state, const httplib::Request &request, httplib::Response &response)
{
    const int scripted = state.takeScripted(request.path);
    if (scripted == 0)
        return false;
    if (scripted == droppedDiagnosticsAnswer) {
        response.status = 502;
        // The head announces 2 bytes, but the provider returns false before it writes any, so the
        // server gives up the connection and the client sees a truncated body.
        response.set_content_provider(2, "application/json", [](size_t, size_t, httplib::DataSink &) { return false; });
        return true;
    }
    replyError(response, scripted, QStringLiteral("scripted failure"));
    return true;
}

void handleClientLogs(DiagnosticsState &state, const httplib::Request &request, httplib::Response &response,
                      bool anonymous)
{
    // Scripted answers come before the token and body checks, so even a request that would get 401
    // uses one up.
    if (playScripted(state, request, response))
        return;
    if (!anonymous && !hasBearer(request)) {
        replyError(response, 401, QStringLiteral("missing bearer token"));
        return;
    }
    const auto body = jsonBody(request);
    if (!body) {
        replyError(response, 400, QStringLiteral("body is not a JSON object"));
        return;
    }
    if (const QString problem = checkClientLogBody(*body, anonymous); !problem.isEmpty()) {
        replyError(response, 400, problem);
        return;
    }
    DevBackend::replyJson(response, 202,
                          {{QStringLiteral("accepted"), body->value(QStringLiteral("events")).toArray().size()}});
}

} // namespace

void scriptDiagnosticsAnswers(DevBackend &backend, const std::string &path, std::vector<int> statuses)
{
    const auto state = stateFor(backend);
    if (!state)
        return;
    std::lock_guard lock(state->mutex);
    auto &queue = state->scripted[path];
    queue.insert(queue.end(), statuses.begin(), statuses.end());
}

void registerDiagnosticsRoutes(DevBackend &backend)
{
    auto state = std::make_shared<DiagnosticsState>();
    {
        std::lock_guard lock(g_statesMutex);
        g_states[&backend] = state; // a backend made later at the same address starts fresh
    }
    auto &server = backend.server();
    // The handler's copy of the shared pointer keeps the state alive even after the map entry is
    // replaced.
    server.Post("/v1/client-logs", [state](const httplib::Request &request, httplib::Response &response) {
        handleClientLogs(*state, request, response, false);
    });
    server.Post("/v1/client-logs/anon", [state](const httplib::Request &request, httplib::Response &response) {
        handleClientLogs(*state, request, response, true);
    });
    server.Post("/v1/feedback", [state](const httplib::Request &request, httplib::Response &response) {
        if (playScripted(*state, request, response))
            return;
        if (!hasBearer(request)) {
            replyError(response, 401, QStringLiteral("missing bearer token"));
            return;
        }
        const auto body = jsonBody(request);
        const QString problem = body ? checkFeedbackBody(*body) : QStringLiteral("body is not a JSON object");
        if (!problem.isEmpty()) {
            replyError(response, 400, problem);
            return;
        }
        DevBackend::replyJson(response, 201,
                              {{QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)}});
    });
}

} // namespace quillstead::devbackend
