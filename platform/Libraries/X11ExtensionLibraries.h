#pragma once

// Built only where X11 was found (QUILLSTEAD_HAVE_X11). The XTest library, opened when keys are
// first posted rather than linked, so that the start does not load it.
// Include after any Qt header: X11's macros clash with Qt's names.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace quillstead {

// `get()` is null, once for the process, when its library or one of its functions is missing.
struct XTestLibrary
{
    decltype(&XTestQueryExtension) queryExtension = nullptr;
    decltype(&XTestFakeKeyEvent) fakeKeyEvent = nullptr;

    static const XTestLibrary *get();
};

} // namespace quillstead
