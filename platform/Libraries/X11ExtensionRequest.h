#pragma once

// Built only where X11 was found (QUILLSTEAD_HAVE_X11). Include only in a source of its own, after
// any other header: it brings Xlib's extension-writing layer and its macros.

#include <X11/Xlibint.h>

#include <cstring>
#include <optional>

namespace quillstead {

// The major opcode of the server's extension `name`; nothing where the server lacks it.
inline std::optional<int> extensionOpcode(Display *display, const char *name)
{
    int opcode = 0, event = 0, error = 0;
    if (!XQueryExtension(display, name, &opcode, &event, &error))
        return std::nullopt;
    return opcode;
}

// Sends one extension request, already filled in but for its length, and waits for its reply of
// 32 bytes. Nothing when the server answered with an error, which goes to the display's handler.
template <typename Reply, typename Request>
std::optional<Reply> askExtension(Display *dpy, const Request &request, std::size_t size)
{
    LockDisplay(dpy);
    auto *sent = static_cast<Request *>(_XGetRequest(dpy, request.reqType, size));
    std::memcpy(sent, &request, size);
    sent->length = CARD16(size >> 2);
    Reply reply{};
    const bool answered = _XReply(dpy, reinterpret_cast<xReply *>(&reply), 0, xTrue) != 0;
    UnlockDisplay(dpy);
    SyncHandle();
    if (!answered)
        return std::nullopt;
    return reply;
}

} // namespace quillstead
