#pragma once

#include "tools/devbackend/ScriptedAnswers.h"

#include <QJsonObject>

#include <string>
#include <vector>

namespace quillstead::devbackend {

class DevBackend;

// The chat API's skills over one list per bearer token: GET "/chat/skills" {"skills":[records]};
// POST "/chat/skills" keeps the body's record (400 without the four texts and an id, 409 for an id
// already kept); PATCH and DELETE "/chat/skills/{id}" (404 for an unknown id); POST
// "/chat/skills/{id}/touch" counts a use; POST "/chat/skills/distill" {"session_id"} suggests a
// skill named after the session. 401 without a bearer token. Scripted answers come first, keyed
// "GET /chat/skills", "POST /chat/skills", "PATCH /chat/skills/{id}", "DELETE /chat/skills/{id}",
// "POST /chat/skills/{id}/touch", "POST /chat/skills/distill".
void registerSkillsRoutes(DevBackend &backend);
void scriptSkillsAnswers(DevBackend &backend, const std::string &route, std::vector<ScriptedAnswer> answers);
// Puts a wire record as it is (any keys, any values) at the end of the token's list.
void seedSkillRecord(DevBackend &backend, const std::string &bearer, QJsonObject record);
// The token's kept records in order.
std::vector<QJsonObject> skillRecords(DevBackend &backend, const std::string &bearer);
// Every request target the skills routes saw, percent-encoding kept.
std::vector<std::string> skillsTargets(DevBackend &backend);

} // namespace quillstead::devbackend
