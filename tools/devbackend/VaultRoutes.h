#pragma once

#include "tools/devbackend/ScriptedAnswers.h"

#include <vector>

namespace quillstead::devbackend {

class DevBackend;

// The chat API's vault. POST "/chat/vault" stores a login: 400 for a body that is not a JSON object
// with a "site", else 200 {"ok":true}; the stand-in keeps its site, user name and time, never its
// secrets (only the recorded request holds them). GET "/chat/vault" lists the kept logins
// {"sites":[{"site","username","updated_at"}]}, POST "/chat/vault/delete" {"site"} removes one, and
// GET "/chat/vault/audit" answers {"entries":[...]}: three earlier uses (times with and without a
// fraction, and one unreadable), then one per save and removal. 401 without a bearer token.
// Scripted answers (a 500, or 403 {"error":"policy_blocked",...}) come first.
void registerVaultRoutes(DevBackend &backend);
// For the save route.
void scriptVaultAnswers(DevBackend &backend, std::vector<ScriptedAnswer> answers);
// For any route: "GET /chat/vault", "POST /chat/vault/delete", "GET /chat/vault/audit"...
void scriptVaultRouteAnswers(DevBackend &backend, const std::string &route, std::vector<ScriptedAnswer> answers);

} // namespace quillstead::devbackend
