#pragma once

#include "tools/devbackend/ScriptedAnswers.h"

#include <string>
#include <vector>

namespace quillstead::devbackend {

class DevBackend;

// The writing-voice profile below the contacts base: POST "/v1/voice/build" answers a build summary
// (gmail/work 12, slack/work 30); POST "/v1/voice/profile" with "action": "set_overrides" merges the
// nudges into the caller's overrides for that channel and category and answers them. Every call needs
// a bearer token (401 otherwise); scripted answers are played first.
void registerVoiceRoutes(DevBackend &backend);
// `path` exactly as called, e.g. "/v1/voice/build".
void scriptVoiceAnswers(DevBackend &backend, const std::string &path, std::vector<ScriptedAnswer> answers);

} // namespace quillstead::devbackend
