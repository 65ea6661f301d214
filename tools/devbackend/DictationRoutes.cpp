/*
 * Plays a dictation service: it cleans up a transcript, rewrites an earlier text or takes a
 * correction, and keeps what it was sent for a test to read back. Each backend has one state,
 * shared by its two routes and the test functions at the end. A clean-up request is recorded,
 * checked for a token and matched with the next cue; its text is worked out from the body only
 * when no cue decides the answer. A held request waits with the mutex given up, so other requests
 * and the release can still get in.
 */
#include "tools/devbackend/DictationRoutes.h"

#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/TransportRouteSupport.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace quillstead::devbackend {

namespace {

using namespace transport;

struct DictationState
{
    std::mutex mutex;
    std::condition_variable released;
    std::deque<DictationCue> cues;
    int correctionFailures = 0;
    bool holding = false;
    QList<QJsonObject> bodies;
    QList<QJsonObject> correctionBodies;
    QList<QString> tokens;
    QString ending;
};

PerBackend<DictationState> g_dictation;

// A held request that nobody releases gives up after this, so a forgetful test cannot hang the server.
constexpr std::chrono::seconds heldAtMost{10};

void clean(DictationState &state, const httplib::Request &request, httplib::Response &response)
{
    std::unique_lock lock(state.mutex);
    // Token and body are recorded before the check below, so a request that gets 401 is kept too.
    // A missing header is stored as an empty string and a body that jsonBody rejects as an empty
    // object, which keeps both lists at one entry per request.
    state.tokens.append(QString::fromStdString(request.get_header_value("Authorization")));
    const QJsonObject body = jsonBody(request).value_or(QJsonObject());
    state.bodies.append(body);
    if (!hasBearer(request)) {
        replyError(response, 401, QStringLiteral("missing bearer token"));
        return;
    }
    std::optional<DictationCue> cue;
    // A request without a token has left by now, so it uses up no cue.
    if (!state.cues.empty()) {
        cue = state.cues.front();
        state.cues.pop_front();
    }
    if (cue == DictationCue::held) {
        state.holding = true;
        // wait_for gives up the lock while it sleeps and holds it again on return. The release has
        // to come after the request has arrived, because the line above sets the flag anew. One
        // flag serves all held requests, so a single release frees them together.
        state.released.wait_for(lock, heldAtMost, [&] { return !state.holding; });
        // With the cue cleared, none of the comparisons below match, and the request gets the
        // ordinary answer for its mode.
        cue.reset();
    }
    const QString unknownKind = QStringLiteral("unknown");
    if (cue == DictationCue::serverError) {
        replyError(response, 500, QStringLiteral("clean-up failed"));
    } else if (cue == DictationCue::unauthorized) {
        replyError(response, 401, QStringLiteral("token expired"));
    } else if (cue == DictationCue::noText) {
        DevBackend::replyJson(response, 200, {{QStringLiteral("app_kind"), QStringLiteral("chat")}});
    } else if (cue == DictationCue::unknownAppKind) {
        DevBackend::replyJson(response, 200,
                              {{QStringLiteral("text"), body.value(u"transcript").toString()},
                               {QStringLiteral("app_kind"), QStringLiteral("spreadsheet")}});
    } else if (cue == DictationCue::fillerOnly) {
        DevBackend::replyJson(response, 200,
                              {{QStringLiteral("text"), QStringLiteral("um")},
                               {QStringLiteral("app_kind"), QStringLiteral("chat")},
                               {QStringLiteral("filler_only"), true}});
    } else if (body.value(u"mode").toString() == QLatin1String("revise")) {
        DevBackend::replyJson(response, 200,
                              {{QStringLiteral("text"), dictationRewrite(body.value(u"previous_text").toString())},
                               {QStringLiteral("app_kind"), unknownKind}});
    } else {
        // The ending is read after any hold, so one set while the request waited still counts:
        // "see you" with the ending "!" gives "see you!". Revisions do not get it.
        DevBackend::replyJson(response, 200,
                              {{QStringLiteral("text"), body.value(u"transcript").toString() + state.ending},
                               {QStringLiteral("app_kind"), unknownKind}});
    }
}

void correction(DictationState &state, const httplib::Request &request, httplib::Response &response)
{
    std::lock_guard lock(state.mutex);
    state.correctionBodies.append(jsonBody(request).value_or(QJsonObject()));
    if (!hasBearer(request)) {
        replyError(response, 401, QStringLiteral("missing bearer token"));
        return;
    }
    // Reached only with a token, so a refused request leaves the failure for the next one.
    if (state.correctionFailures > 0) {
        --state.correctionFailures;
        replyError(response, 500, QStringLiteral("correction not stored"));
        return;
    }
    DevBackend::replyJson(response, 200, {{QStringLiteral("ok"), true}});
}

} // namespace

QString dictationRewrite(const QString &previousText)
{
    return QStringLiteral("Rewritten: ") + previousText;
}

void registerDictationRoutes(DevBackend &backend)
{
    const auto state = g_dictation.create(backend);
    httplib::Server &server = backend.server();
    server.Post("/chat/dictation", [state](const httplib::Request &request, httplib::Response &response) {
        clean(*state, request, response);
    });
    server.Post("/chat/dictation/correction", [state](const httplib::Request &request, httplib::Response &response) {
        correction(*state, request, response);
    });
}

void cueDictationAnswer(DevBackend &backend, DictationCue cue)
{
    g_dictation.with(backend, [&](DictationState &state) { state.cues.push_back(cue); });
}

void endDictationsWith(DevBackend &backend, const QString &ending)
{
    g_dictation.with(backend, [&](DictationState &state) { state.ending = ending; });
}

void failNextDictationCorrection(DevBackend &backend)
{
    // Calls add up: two of them make the next two corrections fail.
    g_dictation.with(backend, [](DictationState &state) { ++state.correctionFailures; });
}

void releaseDictation(DevBackend &backend)
{
    if (const auto state = g_dictation.of(backend)) {
        {
            // Changing the flag under the mutex keeps a waiter from missing it between its check
            // and its sleep. The notification follows after unlocking, so a woken request need not
            // wait for this thread to let go of the mutex.
            std::lock_guard lock(state->mutex);
            state->holding = false;
        }
        state->released.notify_all();
    }
}

QList<QJsonObject> dictationBodies(const DevBackend &backend)
{
    QList<QJsonObject> out;
    // The list is copied out, so the result does not change as more requests arrive. It includes
    // the bodies of requests that got 401.
    g_dictation.with(backend, [&](DictationState &state) { out = state.bodies; });
    return out;
}

QList<QJsonObject> dictationCorrectionBodies(const DevBackend &backend)
{
    QList<QJsonObject> out;
    g_dictation.with(backend, [&](DictationState &state) { out = state.correctionBodies; });
    return out;
}

QList<QString> dictationTokens(const DevBackend &backend)
{
    QList<QString> out;
    g_dictation.with(backend, [&](DictationState &state) { out = state.tokens; });
    return out;
}

} // namespace quillstead::devbackend
