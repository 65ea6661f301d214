#pragma once

#include "tools/devbackend/ScriptedAnswers.h"

#include <string>
#include <vector>

namespace quillstead::devbackend {

class DevBackend;

// Plays `answers` in order for "METHOD path" (say "GET /billing/team") of the team, account status
// and referral routes, before their own answers: a record the stand-in's state never forms (a
// discoverable organisation, converted referrals) or a failure. Later requests get the route's own
// answer again.
void scriptTeamAnswers(DevBackend &backend, const std::string &route, std::vector<ScriptedAnswer> answers);

} // namespace quillstead::devbackend
