#pragma once

// Built only where X11 was found (QUILLSTEAD_HAVE_X11). The screen-saver extension's one question
// the idle source asks, spoken through Xlib's own request layer: its library (and the X extension
// library under it) cost the process more than the request. Include after any Qt header.

#include <X11/Xlib.h>

#include <optional>

namespace quillstead::X11ScreenSaverQuery {

// The extension's major opcode; nothing where the server lacks it.
std::optional<int> open(Display *display);

// Milliseconds since the last user input, as the server counts it; nothing when it did not answer.
std::optional<unsigned long> idleMilliseconds(Display *display, int opcode, Window root);

} // namespace quillstead::X11ScreenSaverQuery
