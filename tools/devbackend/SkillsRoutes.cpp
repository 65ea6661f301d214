/*
 * Keeps a list of skill records for each bearer token and serves it through a single handler for
 * four HTTP methods. The handler splits the raw target into an id and a rest, notes the target,
 * gives scripted answers their turn, and only then picks the operation under the state's lock. The
 * operations work on the caller's list in place and rely on that lock being held. Tests reach the
 * same state through the functions at the end, to script answers, seed records and read back what
 * was kept.
 */
#include "tools/devbackend/SkillsRoutes.h"

#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/TransportRouteSupport.h"

#include <QDateTime>
#include <QJsonArray>

#include <algorithm>
#include <map>

namespace quillstead::devbackend {

namespace {

using namespace transport;

const std::string prefix = "/chat/skills";

// The mutex is for the lists and targets; the scripted answers lock themselves.
struct SkillsState
{
    ScriptedAnswers scripted;
    std::mutex mutex;
    std::map<std::string, std::vector<QJsonObject>> lists; // by bearer token
    std::vector<std::string> targets;
};

PerBackend<SkillsState> g_skills;

QString now()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

std::string bearerOf(const httplib::Request &request)
{
    // Skips the seven characters of "Bearer ". substr throws on a shorter header, so call this
    // only after playOrRefuse() has returned false, which means the token check passed.
    return request.get_header_value("Authorization").substr(7);
}

// The id segment (decoded) and what follows it, of a target under the prefix.
struct Target
{
    std::optional<std::string> id;
    std::string rest;
};

// Works on the raw target and decodes the id only after the split, so an encoded slash stays
// within the id. "/chat/skills/a%2Fb/touch?x=1" gives the id "a/b" and the rest "/touch".
Target splitTarget(const std::string &target)
{
    const std::string path = target.substr(0, target.find('?'));
    if (path == prefix)
        return {};
    // A path ending in the slash gives an id that is present but empty, so it is handled as a
    // single skill and not as the list.
    const std::string tail = path.substr(prefix.size() + 1);
    const std::size_t slash = tail.find('/');
    const std::string raw = tail.substr(0, slash);
    return {QByteArray::fromPercentEncoding(QByteArray::fromStdString(raw)).toStdString(),
            slash == std::string::npos ? std::string() : tail.substr(slash)};
}

// Returns the first match, or end(). A seeded record without a string id compares as an empty id.
// The iterator is good only until the list grows or shrinks.
std::vector<QJsonObject>::iterator find(std::vector<QJsonObject> &list, const std::string &id)
{
    const QString wanted = QString::fromStdString(id);
    return std::find_if(list.begin(), list.end(),
                        [&](const QJsonObject &record) { return record.value(u"id").toString() == wanted; });
}

void create(std::vector<QJsonObject> &list, const httplib::Request &request, httplib::Response &response)
{
    const std::optional<QJsonObject> body = jsonBody(request);
    if (!body)
        return replyError(response, 400, QStringLiteral("expected a JSON object"));
    // Checks type only, so empty strings pass. The first key that fails, in this order, is the one
    // named in the 400.
    for (const char *key : {"id", "name", "description", "instructions"}) {
        if (!body->value(QLatin1String(key)).isString())
            return replyError(response, 400, QStringLiteral("missing ") + QLatin1String(key));
    }
    if (find(list, body->value(u"id").toString().toStdString()) != list.end())
        return replyError(response, 409, QStringLiteral("skill exists"));
    // Copies the whole body, so keys unknown here are kept as well. A use_count sent by the client
    // is overwritten with 0, while its timestamps are respected when present.
    QJsonObject record = *body;
    record.insert(QStringLiteral("use_count"), 0);
    if (!record.contains(u"created_at"))
        record.insert(QStringLiteral("created_at"), now());
    if (!record.contains(u"updated_at"))
        record.insert(QStringLiteral("updated_at"), now());
    list.push_back(record);
    DevBackend::replyJson(response, 200, {{QStringLiteral("skill"), record}});
}

// Reads and changes no list; the suggestion is built from the session id alone, so session "s1"
// gives the name "from-s1".
void distill(const httplib::Request &request, httplib::Response &response)
{
    const std::optional<QJsonObject> body = jsonBody(request);
    if (!body || !body->value(u"session_id").isString())
        return replyError(response, 400, QStringLiteral("session_id required"));
    const QString session = body->value(u"session_id").toString();
    DevBackend::replyJson(response, 200,
                          {{QStringLiteral("suggested_name"), QStringLiteral("from-") + session},
                           {QStringLiteral("suggested_description"), QStringLiteral("Use when repeating ") + session},
                           {QStringLiteral("suggested_instructions"), QStringLiteral("Do what was done in ") + session},
                           {QStringLiteral("suggested_triggers"), QJsonArray{session}}});
}

// The target must have an id, since it is dereferenced unchecked; answer() deals with the list
// path first. An unknown id gives 404 before the method is looked at, so 405 is seen only for
// skills that exist.
void change(std::vector<QJsonObject> &list, const Target &target, const httplib::Request &request,
            httplib::Response &response)
{
    const auto found = find(list, *target.id);
    if (found == list.end())
        return replyError(response, 404, QStringLiteral("skill not found"));
    if (request.method == "DELETE" && target.rest.empty()) {
        list.erase(found);
        return DevBackend::replyJson(response, 200, {{QStringLiteral("ok"), true}});
    }
    if (request.method == "PATCH" && target.rest.empty()) {
        const std::optional<QJsonObject> body = jsonBody(request);
        if (!body)
            return replyError(response, 400, QStringLiteral("expected a JSON object"));
        // Other keys in the body are ignored, so a PATCH cannot change id, use_count or
        // created_at. The values are stored without a type check.
        for (const char *key : {"name", "description", "instructions", "triggers"}) {
            if (body->contains(QLatin1String(key)))
                found->insert(QLatin1String(key), body->value(QLatin1String(key)));
        }
        // Moves even when the body held none of the four keys.
        found->insert(QStringLiteral("updated_at"), now());
        return DevBackend::replyJson(response, 200, {{QStringLiteral("skill"), *found}});
    }
    if (request.method == "POST" && target.rest == "/touch") {
        // A missing or non-numeric count reads as 0, so the first touch makes it 1. updated_at is
        // left alone: use is not an edit.
        found->insert(QStringLiteral("use_count"), found->value(u"use_count").toInt() + 1);
        found->insert(QStringLiteral("last_used_at"), now());
        return DevBackend::replyJson(response, 200, {{QStringLiteral("ok"), true}});
    }
    replyError(response, 405, QStringLiteral("method not allowed"));
}

// Replaces the real id with the text "{id}", so one script covers all skills: DELETE on
// "/chat/skills/abc" looks up "DELETE /chat/skills/{id}". The distill test has to come first and
// agree with the one in answer(), or the script and the operation would differ.
std::string scriptKey(const httplib::Request &request, const Target &target)
{
    if (!target.id)
        return request.method + " " + prefix;
    if (*target.id == "distill" && target.rest.empty() && request.method == "POST")
        return "POST /chat/skills/distill";
    return request.method + " " + prefix + "/{id}" + target.rest;
}

void answer(SkillsState &state, const httplib::Request &request, httplib::Response &response)
{
    const Target target = splitTarget(request.target);
    {
        // Noted before scripts and the token check, so refused calls are listed too. The block
        // ends the lock early because the same mutex is taken again below, and a std::mutex must
        // not be locked twice by one thread.
        std::lock_guard lock(state.mutex);
        state.targets.push_back(request.target);
    }
    if (state.scripted.playOrRefuse(scriptKey(request, target), request, response))
        return;
    std::lock_guard lock(state.mutex);
    // A token seen for the first time gets an empty list here, so its GET answers an empty array
    // and not an error.
    std::vector<QJsonObject> &list = state.lists[bearerOf(request)];
    if (!target.id) {
        if (request.method == "GET") {
            QJsonArray skills;
            for (const QJsonObject &record : list)
                skills.append(record);
            return DevBackend::replyJson(response, 200, {{QStringLiteral("skills"), skills}});
        }
        if (request.method == "POST")
            return create(list, request, response);
        return replyError(response, 405, QStringLiteral("method not allowed"));
    }
    // Must come before change(), which would look for a skill with the id "distill" and answer
    // 404. With another method the word is an ordinary id.
    if (*target.id == "distill" && target.rest.empty() && request.method == "POST")
        return distill(request, response);
    change(list, target, request, response);
}

} // namespace

void registerSkillsRoutes(DevBackend &backend)
{
    const auto state = g_skills.create(backend);
    const auto handler = [state](const httplib::Request &request, httplib::Response &response) {
        answer(*state, request, response);
    };
    // The optional group lets one pattern take both the list path and everything below it;
    // splitTarget() sorts out which it was.
    const std::string pattern = prefix + "(/.*)?";
    backend.server().Get(pattern, handler);
    backend.server().Post(pattern, handler);
    backend.server().Patch(pattern, handler);
    backend.server().Delete(pattern, handler);
}

void scriptSkillsAnswers(DevBackend &backend, const std::string &route, std::vector<ScriptedAnswer> answers)
{
    g_skills.of(backend)->scripted.script(route, std::move(answers));
}

void seedSkillRecord(DevBackend &backend, const std::string &bearer, QJsonObject record)
{
    // Skips the checks of create(), so duplicate ids are possible; lookups then find the earlier
    // record.
    g_skills.with(backend, [&](SkillsState &state) { state.lists[bearer].push_back(std::move(record)); });
}

std::vector<QJsonObject> skillRecords(DevBackend &backend, const std::string &bearer)
{
    std::vector<QJsonObject> records;
    g_skills.with(backend, [&](SkillsState &state) { records = state.lists[bearer]; });
    return records;
}

std::vector<std::string> skillsTargets(DevBackend &backend)
{
    std::vector<std::string> targets;
    g_skills.with(backend, [&](SkillsState &state) { targets = state.targets; });
    return targets;
}

} // namespace quillstead::devbackend
