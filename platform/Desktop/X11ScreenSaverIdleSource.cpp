// Kept apart from the Qt event code: X11's headers define macros (KeyPress, …) that clash with it.
#include "platform/Desktop/UserIdleSource.h"

#ifdef QUILLSTEAD_HAVE_X11
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#endif

namespace quillstead {

X11ScreenSaverIdleSource::X11ScreenSaverIdleSource()
{
#ifdef QUILLSTEAD_HAVE_X11
    Display *display = XOpenDisplay(nullptr);
    int eventBase = 0, errorBase = 0;
    if (display && !XScreenSaverQueryExtension(display, &eventBase, &errorBase)) {
        XCloseDisplay(display);
        display = nullptr;
    }
    m_display = display;
#endif
}

X11ScreenSaverIdleSource::~X11ScreenSaverIdleSource()
{
#ifdef QUILLSTEAD_HAVE_X11
    if (m_display)
        XCloseDisplay(static_cast<Display *>(m_display));
#endif
}

std::optional<double> X11ScreenSaverIdleSource::secondsSinceUserInput()
{
#ifdef QUILLSTEAD_HAVE_X11
    if (!m_display)
        return std::nullopt;
    auto *display = static_cast<Display *>(m_display);
    XScreenSaverInfo *info = XScreenSaverAllocInfo();
    if (!info)
        return std::nullopt;
    std::optional<double> seconds;
    if (XScreenSaverQueryInfo(display, DefaultRootWindow(display), info))
        seconds = static_cast<double>(info->idle) / 1000.0;
    XFree(info);
    return seconds;
#else
    return std::nullopt;
#endif
}

} // namespace quillstead
