/*
 * Plays the user memory API with fixed data and a single piece of changing state, the seen mark.
 * Each request is reduced to a key of method and path with ids blanked out, and that key selects
 * both a scripted answer and the built-in one. The raw target is noted first, then scripts and the
 * token check get their turn, and the chain of key comparisons comes last. Edits, deletions and
 * gather runs are acknowledged but not stored, so the memory list stays the same after them.
 */
#include "tools/devbackend/MemoryRoutes.h"

#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/TransportRouteSupport.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

namespace quillstead::devbackend {

namespace {

using namespace transport;

struct MemoryState
{
    ScriptedAnswers scripted;
    std::mutex mutex;
    // Raw targets in order of arrival, refused and scripted requests included.
    std::vector<std::string> targets;
    bool seen = false; // a seen mark was posted: nothing is new since
};

PerBackend<MemoryState> g_memory;

const std::string prefix = "/v1/user/memory";

// "PATCH /v1/user/memory/facts/{id}" for "/v1/user/memory/facts/a%2Fb".
std::string keyOf(const httplib::Request &request)
{
    // Works on the raw target, where a slash inside an id is still "%2F" and cannot be taken for a
    // path separator. Without a query, find gives npos and substr keeps the whole target.
    std::string path = request.target.substr(0, request.target.find('?'));
    static const QRegularExpression ids(QStringLiteral("^(/v1/user/memory/(?:facts|gather))/[^/]+"));
    const QString text = QString::fromStdString(path);
    const QRegularExpressionMatch match = ids.match(text);
    // Just the segment after "facts" or "gather" is replaced and the rest is kept:
    // "/v1/user/memory/facts/f1/confirm" becomes "/v1/user/memory/facts/{id}/confirm". Other
    // paths, such as ".../terms", stay as they are.
    if (match.hasMatch())
        path = (match.captured(1) + QStringLiteral("/{id}") + text.mid(match.capturedEnd())).toStdString();
    return request.method + " " + path;
}

// A gather run frozen in its reading phase; nothing but the trigger varies. Its fact id "f/1"
// holds a slash, so a client has to percent-encode it as "f%2F1" when it puts the id in a path.
QJsonObject run(const QString &trigger)
{
    return QJsonObject{
        {QStringLiteral("run_id"), QStringLiteral("run-1")},
        {QStringLiteral("trigger"), trigger},
        {QStringLiteral("status"), QStringLiteral("running")},
        {QStringLiteral("phase"), QStringLiteral("reading")},
        {QStringLiteral("duration_s"), 3},
        {QStringLiteral("sources"),
         QJsonArray{QJsonObject{{QStringLiteral("source"), QStringLiteral("gmail")},
                                {QStringLiteral("label"), QStringLiteral("Gmail")},
                                {QStringLiteral("counts"), QJsonObject{{QStringLiteral("threads"), 12}}}}}},
        {QStringLiteral("facts"),
         QJsonArray{QJsonObject{{QStringLiteral("key"), QStringLiteral("role")},
                                {QStringLiteral("text"), QStringLiteral("Runs the design team")},
                                {QStringLiteral("fact_id"), QStringLiteral("f/1")}}}}};
}

// What the stand-in knows of its user: the one answer the memory list and its summary are both made from.
QJsonObject memory()
{
    // The second fact carries nothing but an id, so readers meet an entry without text, category
    // or "is_new".
    return {{QStringLiteral("facts"),
             QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("f1")},
                                    {QStringLiteral("cat"), QStringLiteral("preferences")},
                                    {QStringLiteral("text"), QStringLiteral("Prefers mornings")},
                                    {QStringLiteral("is_new"), true}},
                        QJsonObject{{QStringLiteral("id"), QStringLiteral("f2")}}}},
            {QStringLiteral("categories"),
             QJsonArray{QJsonObject{{QStringLiteral("cat"), QStringLiteral("preferences")},
                                    {QStringLiteral("title"), QStringLiteral("Preferences")}}}},
            {QStringLiteral("learned_terms"),
             QJsonArray{QJsonObject{{QStringLiteral("term"), QStringLiteral("Quillstead")}}}},
            {QStringLiteral("seen_at"), QStringLiteral("2026-05-04T09:00:00Z")}};
}

// The counters as the list shows them, so the sidebar's digest and the memory settings agree. Who the
// user knows, routines, skills and the writing style are not in the list and keep their own figures.
QJsonObject summaryOf(const QJsonObject &memory, bool seen)
{
    const QJsonArray facts = memory.value(u"facts").toArray();
    // A fact without "is_new" counts as not new, since toBool gives false for a missing value. Of
    // f1 and f2 this counts one.
    const qint64 fresh = std::count_if(
        facts.begin(), facts.end(), [](const QJsonValue &fact) { return fact.toObject().value(u"is_new").toBool(); });
    const QJsonArray terms = memory.value(u"learned_terms").toArray();
    // Terms split into names and the rest by "kind". The built-in term has no kind, so the split
    // gives 0 names and 1 - 0 = 1 other term.
    const qint64 names = std::count_if(terms.begin(), terms.end(), [](const QJsonValue &term) {
        return term.toObject().value(u"kind").toString() == u"name";
    });
    return {{QStringLiteral("people_known"), 12},
            {QStringLiteral("routines"), 3},
            {QStringLiteral("skills"), 2},
            {QStringLiteral("learned_facts"), facts.size()},
            {QStringLiteral("learned_this_week"), fresh},
            {QStringLiteral("new_since_seen"), seen ? 0 : fresh},
            {QStringLiteral("names_spelled"), names},
            {QStringLiteral("terms_learned"), terms.size() - names},
            {QStringLiteral("knows_writing_style"), true}};
}

void answer(MemoryState &state, const httplib::Request &request, httplib::Response &response)
{
    const std::string key = keyOf(request);
    {
        // Locked just for the append; the branches below that need the mutex take it again
        // themselves, and it is not recursive.
        std::lock_guard lock(state.mutex);
        state.targets.push_back(request.target);
    }
    // True means the response is already filled in. A scripted answer to the seen call therefore
    // returns here and leaves the seen mark unset.
    if (state.scripted.playOrRefuse(key, request, response))
        return;
    if (key == "GET /v1/user/memory")
        return DevBackend::replyJson(response, 200, memory());
    if (key == "GET /v1/user/memory/summary") {
        std::lock_guard lock(state.mutex);
        return DevBackend::replyJson(response, 200, summaryOf(memory(), state.seen));
    }
    // No return here: once the mark is set, control runs on to the shared {"ok": true} reply
    // further down, which lists this key too.
    if (key == "POST /v1/user/memory/seen") {
        std::lock_guard lock(state.mutex);
        state.seen = true;
    }
    if (key == "PATCH /v1/user/memory/facts/{id}") {
        const std::optional<QJsonObject> body = jsonBody(request);
        const std::string path = request.target.substr(0, request.target.find('?'));
        // Cut at the last slash first and decoded afterwards: "a%2Fb" gives "a/b", whereas
        // decoding first would leave just "b".
        const QString id = QString::fromUtf8(
            QByteArray::fromPercentEncoding(QByteArray::fromStdString(path.substr(path.rfind('/') + 1))));
        // Echoes the id and the text sent, without checking that such a fact exists. A body that
        // does not parse counts as an empty object.
        return DevBackend::replyJson(
            response, 200,
            {{QStringLiteral("fact"),
              QJsonObject{{QStringLiteral("id"), id},
                          {QStringLiteral("text"), body.value_or(QJsonObject()).value(u"text")}}}});
    }
    if (key == "POST /v1/user/memory/gather") {
        // A missing trigger or a trigger that is not a string comes back as an empty string.
        const QString trigger = jsonBody(request).value_or(QJsonObject()).value(u"trigger").toString();
        return DevBackend::replyJson(
            response, 200,
            {{QStringLiteral("outcome"), QStringLiteral("started")}, {QStringLiteral("run"), run(trigger)}});
    }
    // Does not remember an earlier POST: the run reported here has the trigger "manual" whatever
    // was started.
    if (key == "GET /v1/user/memory/gather")
        return DevBackend::replyJson(response, 200,
                                     {{QStringLiteral("enabled"), true}, {QStringLiteral("run"), run("manual")}});
    if (key == "DELETE /v1/user/memory/facts/{id}" || key == "POST /v1/user/memory/facts/{id}/confirm"
        || key == "DELETE /v1/user/memory/terms" || key == "POST /v1/user/memory/seen"
        || key == "DELETE /v1/user/memory/gather/{id}")
        return DevBackend::replyJson(response, 200, {{QStringLiteral("ok"), true}});
    replyError(response, 404, QStringLiteral("no such memory call"));
}

} // namespace

void registerMemoryRoutes(DevBackend &backend)
{
    const auto state = g_memory.create(backend);
    const auto handler = [state](const httplib::Request &q, httplib::Response &r) { answer(*state, q, r); };
    // The optional group matches the bare path and everything below it, but not a longer name such
    // as "/v1/user/memoryX". Unknown calls below the prefix thus reach the handler and get its
    // 404.
    const std::string pattern = prefix + "(/.*)?";
    backend.server().Get(pattern, handler);
    backend.server().Post(pattern, handler);
    backend.server().Patch(pattern, handler);
    backend.server().Delete(pattern, handler);
}

void scriptMemoryAnswers(DevBackend &backend, const std::string &route, std::vector<ScriptedAnswer> answers)
{
    // The route must be spelled as keyOf builds it, for example "DELETE
    // /v1/user/memory/facts/{id}"; with a real id in it, it would match no request.
    g_memory.of(backend)->scripted.script(route, std::move(answers));
}

void cueMemoryAnswer(DevBackend &backend, const std::string &route, MemoryCue cue)
{
    ScriptedAnswer answer;
    switch (cue) {
    case MemoryCue::notFound:
        answer = ScriptedAnswer{404, R"({"error":"not found"})"};
        break;
    case MemoryCue::serverError:
        answer = ScriptedAnswer{500, R"({"error":"internal"})"};
        break;
    // Status 200 on purpose, so the client fails at parsing the body and not at the status.
    case MemoryCue::undecodable:
        answer = ScriptedAnswer{200, "<html>not json</html>"};
        break;
    case MemoryCue::dropped:
        answer = ScriptedAnswer::dropped();
        break;
    }
    scriptMemoryAnswers(backend, route, {answer});
}

std::vector<std::string> memoryTargets(DevBackend &backend)
{
    std::vector<std::string> targets;
    // Copied out inside the callback, so the caller holds its own list while later requests go on
    // adding to the original.
    g_memory.with(backend, [&](MemoryState &state) { targets = state.targets; });
    return targets;
}

} // namespace quillstead::devbackend
