#pragma once

// Built only where X11 was found (QUILLSTEAD_HAVE_X11). The two XInput 2 requests the global keys
// need and the decoding of their raw key events, spoken through Xlib's own request layer: loading
// the XInput library (and the X extension library under it) for them cost the process a quarter
// of a megabyte. Include after any Qt header: X11's macros clash with Qt's names.

#include <X11/Xlib.h>

#include <optional>

namespace quillstead::XInputRawKeys {

// The extension's major opcode when the server speaks XInput 2.1 or later (only from 2.1 on do raw
// events reach every client whatever grab is active); from then on `display`'s raw key events are
// decoded for `keyOf`. Nothing when the extension is missing, older or refused.
std::optional<int> open(Display *display);

// Asks for the raw key presses and releases of every master keyboard; errors go to the display's
// handler, as for any request.
void selectRawKeys(Display *display, int opcode, Window root);

struct RawKey
{
    KeyCode key;
    bool down;
};

// The key of a raw key event of extension `opcode` that `open` decoded; nothing for any other event.
std::optional<RawKey> keyOf(Display *display, XEvent &event, int opcode);

} // namespace quillstead::XInputRawKeys
