#pragma once

#include <string>
#include <vector>

namespace quillstead::devbackend {

class DevBackend;

// A scripted status that answers a 502 head and closes the connection before the body it announced.
inline constexpr int droppedDiagnosticsAnswer = -1;

// Fault injection for the diagnostics routes ("/v1/client-logs", "/v1/client-logs/anon",
// "/v1/feedback"): the next requests to `path` answer these statuses in order, 0 meaning "handle
// normally". Lets client tests script a 5xx between accepted uploads.
void scriptDiagnosticsAnswers(DevBackend &backend, const std::string &path, std::vector<int> statuses);

} // namespace quillstead::devbackend
