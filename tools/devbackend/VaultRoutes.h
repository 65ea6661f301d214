#pragma once

#include "tools/devbackend/ScriptedAnswers.h"

#include <vector>

namespace quillstead::devbackend {

class DevBackend;

// The chat API's vault: POST "/chat/vault" stores a login. 401 without a bearer token, 400 for a
// body that is not a JSON object with a "site", else 200 {"ok":true}. The request (and so its body)
// is what the backend records; nothing else keeps it. Scripted answers (a 500, or 403
// {"error":"policy_blocked",...}) come first.
void registerVaultRoutes(DevBackend &backend);
void scriptVaultAnswers(DevBackend &backend, std::vector<ScriptedAnswer> answers);

} // namespace quillstead::devbackend
