/*
 * Answers the voice build and profile calls, with the overrides kept in memory per backend. Both
 * handlers go through admit first, which refuses a call without a bearer token or lets a scripted
 * answer take its place. Build then returns a fixed summary, while profile merges the sent nudges
 * into the stored ones under the state's mutex and returns the result. The state is looked up on
 * each request, so registerVoiceRoutes must have created it.
 */
#include "tools/devbackend/VoiceRoutes.h"

#include "tools/devbackend/TransportRouteSupport.h"

#include <QJsonArray>

namespace quillstead::devbackend {

namespace {

using namespace transport;

struct VoiceState
{
    std::mutex mutex;
    ScriptedAnswers scripted;
    // user -> "channel/category" -> nudges
    std::map<std::string, std::map<QString, QJsonObject>> overrides;
};

PerBackend<VoiceState> g_voice;

// False means the response is already filled in, by the 401 or by a scripted answer, and the
// handler must return without touching it. The token is checked first, so a refused call uses up
// no scripted answer.
bool admit(DevBackend &backend, const httplib::Request &request, httplib::Response &response)
{
    if (!hasBearer(request)) {
        replyError(response, 401, QStringLiteral("unauthorized"));
        return false;
    }
    return !g_voice.of(backend)->scripted.play(request.path, response);
}

void build(DevBackend &backend, const httplib::Request &request, httplib::Response &response)
{
    if (!admit(backend, request, response))
        return;
    const QJsonArray built{QJsonObject{{QStringLiteral("channel"), QStringLiteral("gmail")},
                                       {QStringLiteral("category"), QStringLiteral("work")},
                                       {QStringLiteral("sampleCount"), 12}},
                           QJsonObject{{QStringLiteral("channel"), QStringLiteral("slack")},
                                       {QStringLiteral("category"), QStringLiteral("work")},
                                       {QStringLiteral("sampleCount"), 30}}};
    DevBackend::replyJson(response, 200, {{QStringLiteral("ok"), true}, {QStringLiteral("built"), built}});
}

void profile(DevBackend &backend, const httplib::Request &request, httplib::Response &response)
{
    if (!admit(backend, request, response))
        return;
    const QJsonObject body = jsonBody(request).value_or(QJsonObject());
    if (body.value(QStringLiteral("action")).toString() != QLatin1String("set_overrides")
        || !body.value(QStringLiteral("overrides")).isObject()) {
        replyError(response, 400, QStringLiteral("unknown action"));
        return;
    }
    // For channel "gmail" and category "work" the key is "gmail/work"; a missing part is left
    // empty, as in "/work".
    const QString key = body.value(QStringLiteral("channel")).toString() + QLatin1Char('/')
        + body.value(QStringLiteral("category")).toString();
    QJsonObject merged;
    g_voice.with(backend, [&](VoiceState &state) {
        // The caller is told apart by the whole Authorization header, so another token starts with
        // no overrides.
        QJsonObject &current = state.overrides[request.get_header_value("Authorization")][key];
        const QJsonObject nudges = body.value(QStringLiteral("overrides")).toObject();
        // Merged key by key: sending {"a":1} and then {"b":2} answers both, and a repeated key
        // takes the newer value.
        for (auto it = nudges.begin(); it != nudges.end(); ++it)
            current.insert(it.key(), it.value());
        // Copied under the lock so that the reply can be built after it is released.
        merged = current;
    });
    DevBackend::replyJson(response, 200, {{QStringLiteral("ok"), true}, {QStringLiteral("overrides"), merged}});
}

} // namespace

void scriptVoiceAnswers(DevBackend &backend, const std::string &path, std::vector<ScriptedAnswer> answers)
{
    g_voice.of(backend)->scripted.script(path, std::move(answers));
}

void registerVoiceRoutes(DevBackend &backend)
{
    g_voice.create(backend);
    auto &server = backend.server();
    DevBackend *self = &backend;
    server.Post("/v1/voice/build", [self](const httplib::Request &q, httplib::Response &r) { build(*self, q, r); });
    server.Post("/v1/voice/profile", [self](const httplib::Request &q, httplib::Response &r) { profile(*self, q, r); });
}

} // namespace quillstead::devbackend
