/*
 * Speaks the small part of XInput 2 needed for raw key events directly over Xlib's request layer.
 * open() must come first: it finds the extension's opcode, checks the protocol version and
 * installs the decoder. selectRawKeys() then asks the server for the events on a root window,
 * using that opcode. Each arriving event passes through decode(), which stores the key code as
 * cookie data, and keyOf() later reads it back from the queued event.
 */
#ifdef QUILLSTEAD_HAVE_X11
#include "platform/Input/XInputRawKeys.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/Libraries/X11ExtensionRequest.h"

#include <X11/extensions/XI2.h>
#include <X11/extensions/XI2proto.h>

namespace quillstead::XInputRawKeys {

namespace {

// Xlib drops generic events of an extension without a decoder. The raw event's key is kept as the
// cookie's data (Xlib frees it with the cookie); every other event type is dropped.
Bool decode(Display *display, XGenericEventCookie *cookie, xEvent *wire)
{
    const auto *raw = reinterpret_cast<const xXIRawEvent *>(wire);
    if (raw->evtype != XI_RawKeyPress && raw->evtype != XI_RawKeyRelease)
        return False;
    // Must come from malloc, as Xlib releases cookie data with free.
    auto *key = static_cast<CARD32 *>(std::malloc(sizeof(CARD32)));
    if (!key)
        return False;
    *key = raw->detail;
    // The top bit of the wire type marks an event sent by a client: 0xA3 is type 35 with that
    // mark.
    cookie->type = raw->type & 0x7F;
    cookie->serial = _XSetLastRequestRead(display, reinterpret_cast<xGenericReply *>(wire));
    cookie->send_event = (raw->type & 0x80) != 0;
    cookie->display = display;
    cookie->extension = raw->extension;
    cookie->evtype = raw->evtype;
    cookie->data = key;
    return True;
}

std::optional<std::pair<int, int>> queryVersion(Display *display, int opcode)
{
    xXIQueryVersionReq request{};
    request.reqType = CARD8(opcode);
    request.ReqType = X_XIQueryVersion;
    request.major_version = 2;
    request.minor_version = 1;
    const auto reply = askExtension<xXIQueryVersionReply>(display, request, sz_xXIQueryVersionReq);
    if (!reply)
        return std::nullopt;
    return std::pair<int, int>(reply->major_version, reply->minor_version);
}

} // namespace

std::optional<int> open(Display *display)
{
    const std::optional<int> opcode = extensionOpcode(display, "XInputExtension");
    if (!opcode)
        return std::nullopt;
    const auto version = queryVersion(display, *opcode);
    // Accepts 2.1, 2.2 and 3.0; refuses 2.0 and 1.x.
    if (!version || version->first < 2 || (version->first == 2 && version->second < 1))
        return std::nullopt;
    XESetWireToEventCookie(display, *opcode, &decode);
    return opcode;
}

// Xlib's request macros name their display `dpy`.
void selectRawKeys(Display *dpy, int opcode, Window root)
{
    // One mask of one 4-byte unit: the raw key events' bits (13, 14) fall in it.
    unsigned char body[sizeof(xXIEventMask) + 4] = {};
    xXIEventMask header{};
    header.deviceid = XIAllMasterDevices;
    header.mask_len = 1;
    std::memcpy(body, &header, sizeof header);
    unsigned char *bits = body + sizeof header;
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);

    LockDisplay(dpy);
    xXISelectEventsReq *request = nullptr;
    GetReq(XISelectEvents, request);
    request->reqType = CARD8(opcode);
    request->ReqType = X_XISelectEvents;
    request->win = root;
    request->num_masks = 1;
    // Lengths count 4-byte units. GetReq has set the fixed part; the 8 bytes of header and mask
    // add 2.
    request->length += sizeof body >> 2;
    Data(dpy, reinterpret_cast<const char *>(body), sizeof body);
    UnlockDisplay(dpy);
    SyncHandle();
}

std::optional<RawKey> keyOf(Display *display, XEvent &event, int opcode)
{
    // The order matters: event data is fetched only for this extension's events, and only fetched
    // data needs the free below.
    if (event.type != GenericEvent || event.xcookie.extension != opcode || !XGetEventData(display, &event.xcookie))
        return std::nullopt;
    // Copied out first, since the data is gone after XFreeEventData.
    const RawKey key{KeyCode(*static_cast<const CARD32 *>(event.xcookie.data)), event.xcookie.evtype == XI_RawKeyPress};
    XFreeEventData(display, &event.xcookie);
    return key;
}

} // namespace quillstead::XInputRawKeys
#endif
