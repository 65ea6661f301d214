/*
 * Serves portraits by the img parameter: one id answers 404, one answers text labelled as a
 * picture, and any other value, even none, gets the same single pixel.
 */
#include "tools/devbackend/AvatarRoutes.h"

#include "tools/devbackend/DevBackend.h"

#include <QByteArray>

namespace quillstead::devbackend {

void registerAvatarRoutes(DevBackend &backend)
{
    backend.server().Get("/avatars/200", [](const httplib::Request &request, httplib::Response &response) {
        const std::string id = request.get_param_value("img");
        if (id == std::to_string(avatarMissingId)) {
            response.status = 404;
            response.set_content("no such portrait", "text/plain");
            return;
        }
        // Status 200 and the image type stay, so the failure shows only on decoding.
        if (id == std::to_string(avatarNotImageId)) {
            response.set_content("this is not a picture", "image/png");
            return;
        }
        // One opaque pixel.
        static const QByteArray png = QByteArray::fromBase64(
            "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==");
        // The length is passed because PNG data contains zero bytes.
        response.set_content(png.constData(), size_t(png.size()), "image/png");
    });
}

} // namespace quillstead::devbackend
