#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/Routes.h"

namespace quillstead::devbackend {

void registerHealthRoutes(DevBackend &backend)
{
    // Lets scripts/run wait until the stand-in is listening.
    backend.server().Get("/health", [](const httplib::Request &, httplib::Response &response) {
        DevBackend::replyJson(response, 200, {{QStringLiteral("ok"), true}});
    });
}

} // namespace quillstead::devbackend
