#pragma once

// Built only where X11 was found (QUILLSTEAD_HAVE_X11). The X extension libraries, opened on first
// use rather than linked, so that they are not loaded before the first window: XTest only when keys
// are posted, XInput and the screen saver's extension once the start is past its first frame.
// Include after any Qt header: X11's macros clash with Qt's names.

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/scrnsaver.h>

namespace quillstead {

// Each `get()` is null, once for the process, when its library or one of its functions is missing.
struct XTestLibrary
{
    decltype(&XTestQueryExtension) queryExtension = nullptr;
    decltype(&XTestFakeKeyEvent) fakeKeyEvent = nullptr;

    static const XTestLibrary *get();
};

struct XInputLibrary
{
    decltype(&XIQueryVersion) queryVersion = nullptr;
    decltype(&XISelectEvents) selectEvents = nullptr;

    static const XInputLibrary *get();
};

struct XScreenSaverLibrary
{
    decltype(&XScreenSaverQueryExtension) queryExtension = nullptr;
    decltype(&XScreenSaverAllocInfo) allocInfo = nullptr;
    decltype(&XScreenSaverQueryInfo) queryInfo = nullptr;

    static const XScreenSaverLibrary *get();
};

} // namespace quillstead
