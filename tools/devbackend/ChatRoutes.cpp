#include "tools/devbackend/ChatRoutes.h"

#include "tools/devbackend/DevPagesRoutes.h"
#include "tools/devbackend/InstanceRoutes.h"
#include "tools/devbackend/Routes.h"
#include "tools/devbackend/ScriptedReplies.h"
#include "tools/devbackend/TransportRouteSupport.h"

#include <QJsonArray>
#include <QStringList>
#include <QUrl>

#include <cstdio>
#include <deque>
#include <thread>
#include <utility>

namespace quillstead::devbackend {

namespace {

using namespace transport;

struct ChatState
{
    std::mutex mutex;
    std::deque<GatewayAnswer> scripted;
    std::deque<ChatApiAnswer> scriptedApi;
    std::map<QString, QJsonObject> sessions;
    std::map<QString, std::vector<QJsonObject>> messages; // by session id, in arrival order
    std::map<QString, QStringList> deletedIds;            // by session id
    QString holdPrefix;
};

PerBackend<ChatState> g_chats;

std::string sseData(const QJsonObject &object, const char *event = nullptr)
{
    std::string block = event ? std::string("event: ") + event + "\n" : std::string();
    return block + "data: " + QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString() + "\n\n";
}

// The first answer of a scripted queue, taken off it.
template <typename Answer>
std::optional<Answer> takeNext(std::mutex &mutex, std::deque<Answer> &queue)
{
    std::lock_guard lock(mutex);
    if (queue.empty())
        return std::nullopt;
    Answer next = std::move(queue.front());
    queue.pop_front();
    return next;
}

void play(const GatewayAnswer &answer, httplib::Response &response)
{
    response.status = answer.status;
    if (answer.chunks.empty()) {
        response.set_content(answer.body, "application/json");
        return;
    }
    auto chunks = std::make_shared<std::vector<GatewayChunk>>(answer.chunks);
    auto next = std::make_shared<size_t>(0);
    auto held = std::make_shared<bool>(false);
    const int cutAfter = answer.cutAfterChunks;
    const int holdAfter = answer.holdAfterChunks;
    response.set_chunked_content_provider(
        "text/event-stream", [chunks, next, held, cutAfter, holdAfter](size_t, httplib::DataSink &sink) {
            if (cutAfter >= 0 && *next >= static_cast<size_t>(cutAfter))
                return false; // drops the connection without the terminating chunk
            if (holdAfter >= 0 && *next >= static_cast<size_t>(holdAfter)) {
                if (!std::exchange(*held, true)) {
                    std::fprintf(stderr, "quillstead-devbackend: holding a reply open after %d of %zu chunks\n",
                                 holdAfter, chunks->size());
                    std::fflush(stderr);
                }
                // Called again while it returns true, until the server stops or the client goes.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return sink.is_writable();
            }
            if (*next >= chunks->size()) {
                sink.done();
                return true;
            }
            const GatewayChunk &chunk = (*chunks)[(*next)++];
            if (chunk.pauseBeforeMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(chunk.pauseBeforeMs));
            return sink.write(chunk.data.data(), chunk.data.size());
        });
}

QString lastUserMessage(const QJsonArray &messages)
{
    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
        const QJsonObject message = messages.at(i).toObject();
        if (message.value(QLatin1String("role")).toString() == QLatin1String("user"))
            return message.value(QLatin1String("content")).toString();
    }
    return QString();
}

GatewayAnswer defaultAnswer(const QJsonArray &messages, const QString &baseUrl)
{
    const QString text = lastUserMessage(messages);
    if (std::optional<GatewayAnswer> card = ScriptedReplies::askedForCard(text))
        return std::move(*card);
    std::vector<GatewayChunk> chunks;
    const std::vector<QString> deltas = defaultReplyDeltas(text, baseUrl);
    // The tool events belong to the first run: after its working line, before the boundary.
    for (size_t i = 0; i < deltas.size(); ++i) {
        chunks.push_back({Sse::delta(deltas[i])});
        if (i == 1) {
            chunks.push_back({Sse::toolUse({{QStringLiteral("id"), QStringLiteral("tool-1")},
                                            {QStringLiteral("name"), QStringLiteral("search_memory")},
                                            {QStringLiteral("input"), QJsonObject{{QStringLiteral("query"), text}}}})});
            chunks.push_back({Sse::toolResult({{QStringLiteral("tool_use_id"), QStringLiteral("tool-1")},
                                               {QStringLiteral("content"), QStringLiteral("no earlier notes")}})});
        }
    }
    chunks.push_back({Sse::usage(static_cast<int>(messages.size()) * 10, static_cast<int>(deltas.size()))});
    chunks.push_back({Sse::done()});
    return GatewayAnswer::stream(std::move(chunks));
}

void handleCompletions(DevBackend &backend, ChatState &state, const httplib::Request &request,
                       httplib::Response &response)
{
    if (const std::optional<GatewayAnswer> scripted = takeNext(state.mutex, state.scripted)) {
        play(*scripted, response);
        return;
    }
    if (!hasBearer(request)) {
        replyError(response, 401, QStringLiteral("missing bearer token"));
        return;
    }
    if (instanceStatus(backend) != "running") {
        replyError(response, 503, QStringLiteral("instance is not running"));
        return;
    }
    const auto body = jsonBody(request);
    if (!body || !body->value(QLatin1String("messages")).isArray() || !body->value(QLatin1String("stream")).toBool()) {
        replyError(response, 400, QStringLiteral("expected a streamed chat-completions request"));
        return;
    }
    const QJsonArray messages = body->value(QLatin1String("messages")).toArray();
    GatewayAnswer answer = defaultAnswer(messages, backend.baseUrl());
    const QString holdPrefix = [&] {
        std::lock_guard lock(state.mutex);
        return state.holdPrefix;
    }();
    if (!holdPrefix.isEmpty() && lastUserMessage(messages).startsWith(holdPrefix))
        answer.holdAfterChunks = static_cast<int>(answer.chunks.size() / 2);
    play(answer, response);
}

// The raw path split into percent-decoded segments: an id holding "/" stays one segment.
QStringList pathSegments(const httplib::Request &request)
{
    std::string target = request.target.empty() ? request.path : request.target;
    target = target.substr(0, target.find('?'));
    QStringList segments;
    for (const QString &raw : QString::fromStdString(target).split(u'/', Qt::SkipEmptyParts))
        segments.append(QUrl::fromPercentEncoding(raw.toUtf8()));
    return segments;
}

// Empty when every listed member is a string; else what is wrong.
QString missingStrings(const QJsonObject &body, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        if (!body.value(QLatin1String(key)).isString())
            return QStringLiteral("missing or non-string \"%1\"").arg(QLatin1String(key));
    }
    return QString();
}

void upsert(std::vector<QJsonObject> &records, const QJsonObject &record)
{
    const QString id = record.value(QLatin1String("id")).toString();
    for (QJsonObject &existing : records) {
        if (existing.value(QLatin1String("id")).toString() == id) {
            existing = record;
            return;
        }
    }
    records.push_back(record);
}

// Plays the next scripted answer of the sessions API, if there is one.
bool playScriptedApiAnswer(ChatState &state, httplib::Response &response)
{
    const std::optional<ChatApiAnswer> scripted = takeNext(state.mutex, state.scriptedApi);
    if (!scripted)
        return false;
    response.status = scripted->status;
    if (!scripted->body.empty())
        response.set_content(scripted->body, "application/json");
    return true;
}

void handleSessions(ChatState &state, const httplib::Request &request, httplib::Response &response)
{
    if (playScriptedApiAnswer(state, response))
        return;
    if (!hasBearer(request)) {
        replyError(response, 401, QStringLiteral("missing bearer token"));
        return;
    }
    const QStringList segments = pathSegments(request); // "chat", "sessions", …
    const qsizetype depth = segments.size();
    const std::string &method = request.method;
    std::lock_guard lock(state.mutex);

    if (depth == 2 && method == "GET") {
        QJsonArray sessions;
        for (const auto &[id, session] : state.sessions)
            sessions.append(session);
        DevBackend::replyJson(response, 200, {{QStringLiteral("sessions"), sessions}});
        return;
    }
    if (depth == 2 && method == "POST") {
        const auto body = jsonBody(request);
        const QString problem = body ? missingStrings(*body, {"id", "title_plaintext", "created_at", "updated_at"})
                                     : QStringLiteral("body is not a JSON object");
        if (!problem.isEmpty())
            return replyError(response, 400, problem);
        state.sessions[body->value(QLatin1String("id")).toString()] = *body;
        DevBackend::replyJson(response, 200, {{QStringLiteral("ok"), true}});
        return;
    }
    if (depth < 3)
        return replyError(response, 404, QStringLiteral("no such route"));
    const QString sessionId = segments[2];
    if (depth == 3 && method == "DELETE") {
        if (!state.sessions.erase(sessionId))
            return replyError(response, 404, QStringLiteral("no such session"));
        state.messages.erase(sessionId);
        response.status = 204;
        return;
    }
    if (depth == 4 && segments[3] == QLatin1String("messages") && method == "GET") {
        const QString since = QString::fromStdString(request.get_param_value("since"));
        QJsonArray messages;
        for (const QJsonObject &message : state.messages[sessionId]) {
            if (since.isEmpty() || message.value(QLatin1String("created_at")).toString() > since)
                messages.append(message);
        }
        DevBackend::replyJson(
            response, 200,
            {{QStringLiteral("messages"), messages},
             {QStringLiteral("deleted_ids"), QJsonArray::fromStringList(state.deletedIds[sessionId])}});
        return;
    }
    if (depth == 4 && segments[3] == QLatin1String("messages") && method == "POST") {
        auto body = jsonBody(request);
        QString problem = body ? missingStrings(*body, {"id", "role", "body_plaintext", "status", "created_at"})
                               : QStringLiteral("body is not a JSON object");
        if (problem.isEmpty() && !body->value(QLatin1String("attachment_ids")).isArray())
            problem = QStringLiteral("missing \"attachment_ids\"");
        if (!problem.isEmpty())
            return replyError(response, 400, problem);
        body->insert(QStringLiteral("session_id"), sessionId);
        upsert(state.messages[sessionId], *body);
        DevBackend::replyJson(response, 200, {{QStringLiteral("ok"), true}});
        return;
    }
    if (depth == 5 && segments[3] == QLatin1String("messages") && method == "DELETE") {
        auto &messages = state.messages[sessionId];
        const auto gone = std::remove_if(messages.begin(), messages.end(), [&](const QJsonObject &m) {
            return m.value(QLatin1String("id")).toString() == segments[4];
        });
        if (gone == messages.end())
            return replyError(response, 404, QStringLiteral("no such message"));
        messages.erase(gone, messages.end());
        state.deletedIds[sessionId].append(segments[4]);
        response.status = 204;
        return;
    }
    replyError(response, 404, QStringLiteral("no such route"));
}

// The project whose title the transcript names, else the first one with a low confidence.
void handleRouteProject(ChatState &state, const httplib::Request &request, httplib::Response &response)
{
    if (playScriptedApiAnswer(state, response))
        return;
    if (!hasBearer(request))
        return replyError(response, 401, QStringLiteral("missing bearer token"));
    const auto body = jsonBody(request);
    if (!body || !body->value(QLatin1String("transcript")).isString()
        || !body->value(QLatin1String("projects")).isArray())
        return replyError(response, 400, QStringLiteral("expected transcript and projects"));
    const QString transcript = body->value(QLatin1String("transcript")).toString();
    const QJsonArray projects = body->value(QLatin1String("projects")).toArray();
    if (projects.isEmpty())
        return DevBackend::replyJson(
            response, 200, {{QStringLiteral("suggested_project_id"), QString()}, {QStringLiteral("confidence"), 0.0}});
    for (const QJsonValue &value : projects) {
        const QJsonObject project = value.toObject();
        const QString title = project.value(QLatin1String("title")).toString();
        if (!title.isEmpty() && transcript.contains(title, Qt::CaseInsensitive))
            return DevBackend::replyJson(response, 200,
                                         {{QStringLiteral("suggested_project_id"), project.value(QLatin1String("id"))},
                                          {QStringLiteral("confidence"), 0.9},
                                          {QStringLiteral("reason"), QStringLiteral("the message names the project")}});
    }
    DevBackend::replyJson(
        response, 200,
        {{QStringLiteral("suggested_project_id"), projects.first().toObject().value(QLatin1String("id"))},
         {QStringLiteral("confidence"), 0.3}});
}

} // namespace

GatewayAnswer GatewayAnswer::error(int status, std::string body)
{
    GatewayAnswer answer;
    answer.status = status;
    answer.body = std::move(body);
    return answer;
}

GatewayAnswer GatewayAnswer::stream(std::vector<GatewayChunk> chunks, int cutAfterChunks)
{
    GatewayAnswer answer;
    answer.chunks = std::move(chunks);
    answer.cutAfterChunks = cutAfterChunks;
    return answer;
}

std::string Sse::delta(const QString &text)
{
    const QJsonObject delta{{QStringLiteral("content"), text}};
    return sseData({{QStringLiteral("choices"), QJsonArray{QJsonObject{{QStringLiteral("delta"), delta}}}}});
}

std::string Sse::toolUse(const QJsonObject &block)
{
    return sseData(block, "tool_use");
}

std::string Sse::toolResult(const QJsonObject &block)
{
    return sseData(block, "tool_result");
}

std::string Sse::usage(int promptTokens, int completionTokens)
{
    return sseData({{QStringLiteral("usage"),
                     QJsonObject{{QStringLiteral("prompt_tokens"), promptTokens},
                                 {QStringLiteral("completion_tokens"), completionTokens}}}});
}

std::string Sse::error(const QString &message)
{
    return sseData({{QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), message}}}});
}

std::string Sse::done()
{
    return "data: [DONE]\n\n";
}

std::vector<QString> defaultReplyDeltas(const QString &lastUserMessage, const QString &baseUrl)
{
    std::vector<QString> deltas{QStringLiteral("Looking through "), QStringLiteral("your notes\n"),
                                QString(QChar(0x1E)), QStringLiteral("<fin"), QStringLiteral("al>")};
    const QString answer = markdownReply(lastUserMessage, baseUrl);
    for (qsizetype at = 0; at < answer.size(); at += 8)
        deltas.push_back(answer.mid(at, 8));
    return deltas;
}

void scriptGatewayAnswers(DevBackend &backend, std::vector<GatewayAnswer> answers)
{
    g_chats.with(backend, [&](ChatState &state) {
        state.scripted.insert(state.scripted.end(), answers.begin(), answers.end());
    });
}

void holdRepliesTo(DevBackend &backend, const QString &prefix)
{
    g_chats.with(backend, [&](ChatState &state) { state.holdPrefix = prefix; });
}

void scriptChatApiAnswers(DevBackend &backend, std::vector<ChatApiAnswer> answers)
{
    g_chats.with(backend, [&](ChatState &state) {
        state.scriptedApi.insert(state.scriptedApi.end(), answers.begin(), answers.end());
    });
}

void seedChatSession(DevBackend &backend, const QJsonObject &record)
{
    g_chats.with(backend,
                 [&](ChatState &state) { state.sessions[record.value(QLatin1String("id")).toString()] = record; });
}

void seedChatMessage(DevBackend &backend, const QString &sessionId, const QJsonObject &record)
{
    g_chats.with(backend, [&](ChatState &state) { upsert(state.messages[sessionId], record); });
}

void seedDeletedMessageIds(DevBackend &backend, const QString &sessionId, const QStringList &ids)
{
    g_chats.with(backend, [&](ChatState &state) { state.deletedIds[sessionId].append(ids); });
}

void registerChatRoutes(DevBackend &backend)
{
    const auto state = g_chats.create(backend);
    DevBackend *self = &backend;
    auto &server = backend.server();
    server.Post("/v1/chat/completions", [self, state](const httplib::Request &request, httplib::Response &response) {
        handleCompletions(*self, *state, request, response);
    });
    const auto sessions = [state](const httplib::Request &request, httplib::Response &response) {
        handleSessions(*state, request, response);
    };
    server.Get(R"(/chat/sessions(/.*)?)", sessions);
    server.Post(R"(/chat/sessions(/.*)?)", sessions);
    server.Delete(R"(/chat/sessions(/.*)?)", sessions);
    server.Post("/v1/route-project", [state](const httplib::Request &request, httplib::Response &response) {
        handleRouteProject(*state, request, response);
    });
}

} // namespace quillstead::devbackend
