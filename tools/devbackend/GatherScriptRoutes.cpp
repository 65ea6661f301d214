/*
 * Turns a gather cue into the JSON text of a run, wraps that run in the answer to a fetch or a
 * start, and queues the answers on the memory routes. Run texts are joined from shared fragments,
 * so cues that show the same sources, facts or people send the same bytes for them. No state is
 * kept here; the order of play rests with scriptMemoryAnswers. An empty run text means "no run"
 * and changes the envelope built around it.
 */
#include "tools/devbackend/GatherScriptRoutes.h"

#include "tools/devbackend/MemoryRoutes.h"

namespace quillstead::devbackend {

namespace {

// Each fragment is a bare member with no outer braces and no comma at either end; the code that
// joins two of them supplies the comma.
const char *const sourcesReading = R"("sources":[
    {"source":"gmail","label":"Gmail","status":"reading","counts":{"sent":1234,"received":310}},
    {"source":"gcal","label":"Calendar","status":"pending"},
    {"source":"teams","label":"Teams","status":"unavailable"}])";

const char *const sourcesDone = R"("sources":[
    {"source":"gmail","label":"Gmail","status":"done","counts":{"sent":1234,"received":310}},
    {"source":"gcal","label":"Calendar","status":"done","counts":{"events":1}},
    {"source":"slack","label":"Slack","status":"failed"},
    {"source":"teams","label":"Teams","status":"unavailable"}])";

const char *const people = R"("people":[
    {"name":"Marlo Oskar","org":"Acme","side":"internal"},
    {"name":"Renko","side":"internal"},
    {"name":"Tamsin Vale","org":"Globex","side":"external"},
    {"name":"Ida","side":"personal"}])";

// Members thin out towards the end: "tone" has no state, "hint" has neither fact_id nor state, so
// a reader of these runs meets both gaps.
const char *const facts = R"("facts":[
    {"key":"role","group":"work","text":"Runs the design team at Acme","fact_id":"f-role","state":"new"},
    {"key":"standup","group":"rhythm","text":"Holds a stand-up every morning at 9","fact_id":"f-standup","state":"new"},
    {"key":"launch","group":"projects","text":"Ships the Q3 launch","fact_id":"f-launch","state":"known"},
    {"key":"tone","group":"writing","text":"Writes short, friendly emails","fact_id":"f-tone"},
    {"key":"hint","group":"goals","text":"Wants fewer meetings"}])";

// `rest` is ready-made member text, and its leading comma is added here: a skipped run ends in
// "phase":"done","skip_reason":"opted_out"}. With an empty rest the comma must stay out, or the
// object would not parse. Nothing is escaped, so status and phase have to be plain words.
std::string object(const std::string &status, const std::string &phase, const std::string &rest)
{
    std::string json = R"({"run_id":"run-1","trigger":"signup","status":")" + status + R"(","phase":")" + phase + "\"";
    if (!rest.empty())
        json += "," + rest;
    return json + "}";
}

} // namespace

std::string gatherRunJson(GatherCue cue)
{
    switch (cue) {
    case GatherCue::queued:
        return object("queued", "queued", "");
    case GatherCue::readingNothing:
        return object("running", "reading", sourcesReading);
    case GatherCue::readingWithDiscoveries:
        return object("running", "reading",
                      std::string(sourcesReading) + R"(,"discovered":[
            {"key":"role","group":"work","text":"Runs the design team at Acme"},
            {"key":"standup","group":"rhythm","text":"Holds a stand-up every morning at 9"}],)"
                          + people + R"(,"voice_sample":"Quick one — can we move this to Thursday?")");
    case GatherCue::done:
        return object("done", "done", std::string(sourcesDone) + "," + facts + "," + people + R"(,"duration_s":42,
            "portrait":"A design lead who keeps the team moving and protects mornings for deep work.",
            "voice_sample":"Quick one — can we move this to Thursday?",
            "suggested_task":"Draft my weekly update for the design team")");
    case GatherCue::skippedOptedOut:
        return object("skipped", "done", R"("skip_reason":"opted_out")");
    case GatherCue::skippedNothingConnected:
        return object("skipped", "done", R"("skip_reason":"nothing_connected")");
    case GatherCue::failedWithFacts:
        return object("failed", "done", std::string(sourcesDone) + "," + facts);
    case GatherCue::failedWithoutFacts:
        return object("failed", "done", sourcesDone);
    case GatherCue::noRun:
        return {};
    // Written out by hand because object() puts a run_id into whatever it builds.
    case GatherCue::withoutId:
        return R"({"status":"running","phase":"reading"})";
    }
    return {};
}

ScriptedAnswer gatherFetchAnswer(GatherCue cue)
{
    const std::string run = gatherRunJson(cue);
    // Failed and skipped runs also travel with status 200; their outcome is told inside the run.
    return ScriptedAnswer{200, run.empty() ? R"({"enabled":true})" : R"({"enabled":true,"run":)" + run + "}"};
}

ScriptedAnswer gatherStartAnswer(GatherCue cue)
{
    const std::string run = gatherRunJson(cue);
    return ScriptedAnswer{200,
                          run.empty() ? R"({"outcome":"disabled"})" : R"({"outcome":"started","run":)" + run + "}"};
}

void scriptGatherRuns(DevBackend &backend, const std::vector<GatherCue> &fetches)
{
    std::vector<ScriptedAnswer> answers;
    for (GatherCue cue : fetches)
        answers.push_back(gatherFetchAnswer(cue));
    // Fetch and start share one path, so the method in the key keeps their answers apart.
    scriptMemoryAnswers(backend, "GET /v1/user/memory/gather", std::move(answers));
}

void scriptGatherStart(DevBackend &backend, GatherCue cue)
{
    scriptMemoryAnswers(backend, "POST /v1/user/memory/gather", {gatherStartAnswer(cue)});
}

} // namespace quillstead::devbackend
