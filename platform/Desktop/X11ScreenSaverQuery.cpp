/*
 * Asks the X server's screen-saver extension how long the user has been idle: open() finds the
 * opcode, and idleMilliseconds() puts it into a query request and reads the reply.
 */
#ifdef QUILLSTEAD_HAVE_X11
#include "platform/Desktop/X11ScreenSaverQuery.h"

#include "platform/Libraries/X11ExtensionRequest.h"

#include <X11/extensions/saver.h>
#include <X11/extensions/saverproto.h>

namespace quillstead::X11ScreenSaverQuery {

std::optional<int> open(Display *display)
{
    return extensionOpcode(display, ScreenSaverName);
}

std::optional<unsigned long> idleMilliseconds(Display *display, int opcode, Window root)
{
    xScreenSaverQueryInfoReq request{};
    // The server assigns this opcode at run time, so it has to come from open().
    request.reqType = CARD8(opcode);
    request.saverReqType = X_ScreenSaverQueryInfo;
    request.drawable = root;
    const auto reply = askExtension<xScreenSaverQueryInfoReply>(display, request, sz_xScreenSaverQueryInfoReq);
    if (!reply)
        return std::nullopt;
    return reply->idle;
}

} // namespace quillstead::X11ScreenSaverQuery
#endif
