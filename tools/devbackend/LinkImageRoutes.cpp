#include "tools/devbackend/LinkImageRoutes.h"

#include "tools/devbackend/DevBackend.h"

#include <string>

namespace quillstead::devbackend {

void registerLinkImageRoutes(DevBackend &backend)
{
    backend.server().Get("/dev/pages/oversized.png", [](const httplib::Request &, httplib::Response &response) {
        // A PNG signature, then filler: only its length matters.
        std::string body(std::size_t(oversizedPictureBytes), '\0');
        body.replace(0, 8, "\x89PNG\r\n\x1a\n", 8);
        response.set_content(body, "image/png");
    });
}

} // namespace quillstead::devbackend
