#pragma once

#include "tools/devbackend/ScriptedAnswers.h"

#include <string>
#include <vector>

namespace quillstead::devbackend {

class DevBackend;

// The organisation policy API below the billing base: GET "/billing/org/policy/effective" answers
// the document set here ("{}" at first: a user outside any organisation); POST "/billing/org/send"
// answers 200 {"ok":true}. Both answer 401 without a bearer token. Scripted answers come first.

void setEffectivePolicyDocument(DevBackend &backend, std::string json);
// The next answers of `method` + " " + `path` (for example "POST /billing/org/send").
void scriptBillingAnswers(DevBackend &backend, const std::string &route, std::vector<ScriptedAnswer> answers);

} // namespace quillstead::devbackend
