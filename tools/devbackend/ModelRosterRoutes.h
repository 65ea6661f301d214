#pragma once

#include "tools/devbackend/ScriptedAnswers.h"

#include <QJsonArray>

#include <vector>

namespace quillstead::devbackend {

class DevBackend;

// GET "/v1/models/roster" below the main API: {"models": [...]}, three models until set otherwise;
// 401 without a bearer token.
void registerModelRosterRoutes(DevBackend &backend);
// The models the next answers list.
void setModelRoster(DevBackend &backend, QJsonArray models);
// Answers played before the roster: 404, 500, an undecodable body, a dropped connection...
void scriptModelRoster(DevBackend &backend, std::vector<ScriptedAnswer> answers);
// The requests the roster route answered, scripted ones included.
int modelRosterRequests(DevBackend &backend);

} // namespace quillstead::devbackend
