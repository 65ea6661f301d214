#pragma once

#include "tools/devbackend/ScriptedAnswers.h"

#include <string>
#include <vector>

namespace quillstead::devbackend {

class DevBackend;

// The main API's user memory and context gather: GET "/v1/user/memory" (two facts, one of them new,
// a category, a term), GET ".../summary" (counters of that list; none new once a seen mark came),
// PATCH and DELETE ".../facts/{id}", POST ".../facts/{id}/confirm", DELETE ".../terms", POST
// ".../seen", POST ".../gather" (a run started by the trigger sent), GET ".../gather[?run_id=]" and
// DELETE ".../gather/{id}". 401 without a bearer token. Scripted answers come first, keyed
// "METHOD /v1/user/memory..." with "{id}" for ids.
void registerMemoryRoutes(DevBackend &backend);
void scriptMemoryAnswers(DevBackend &backend, const std::string &route, std::vector<ScriptedAnswer> answers);

// The failures a memory route can be cued to give next: 404, 500, a 200 that is not JSON, and a
// connection dropped before the body.
enum class MemoryCue { notFound, serverError, undecodable, dropped };
void cueMemoryAnswer(DevBackend &backend, const std::string &route, MemoryCue cue);
// Every request target the memory routes saw, percent-encoding kept.
std::vector<std::string> memoryTargets(DevBackend &backend);

} // namespace quillstead::devbackend
