#pragma once

#include "tools/devbackend/ScriptedAnswers.h"

#include <vector>

namespace quillstead::devbackend {

class DevBackend;

// The main API's contact routes of the resolver side: POST "/v1/tools/remember" (a routing fact)
// and POST "/v1/tone/ingest" (writing samples). 401 without a bearer token, 400 for a body that is
// not a JSON object (remember: without an "action"; ingest: without a "messages" array), else 200
// {"ok":true}. The backend records every request and its body. Scripted answers come first
// (a 500 on the n-th call: n − 1 answers of 200 before it).
void registerContactsToolRoutes(DevBackend &backend);
void scriptRememberAnswers(DevBackend &backend, std::vector<ScriptedAnswer> answers);
void scriptToneIngestAnswers(DevBackend &backend, std::vector<ScriptedAnswer> answers);

} // namespace quillstead::devbackend
