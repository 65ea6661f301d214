// Kept apart from the Qt event code: X11's headers define macros (KeyPress, …) that clash with it.
#include "platform/Desktop/UserIdleSource.h"

#ifdef QUILLSTEAD_HAVE_X11
#include "platform/Desktop/QtX11Display.h"
#include "platform/Libraries/X11ExtensionLibraries.h"
#endif

namespace quillstead {

X11ScreenSaverIdleSource::X11ScreenSaverIdleSource()
{
#ifdef QUILLSTEAD_HAVE_X11
    const XScreenSaverLibrary *screenSaver = XScreenSaverLibrary::get();
    if (!screenSaver)
        return;
    Display *display = qtX11Display();
    m_ownsDisplay = !display;
    if (m_ownsDisplay)
        display = XOpenDisplay(nullptr);
    int eventBase = 0, errorBase = 0;
    if (display && !screenSaver->queryExtension(display, &eventBase, &errorBase)) {
        if (m_ownsDisplay)
            XCloseDisplay(display);
        display = nullptr;
    }
    m_display = display;
#endif
}

X11ScreenSaverIdleSource::~X11ScreenSaverIdleSource()
{
#ifdef QUILLSTEAD_HAVE_X11
    if (m_display && m_ownsDisplay)
        XCloseDisplay(static_cast<Display *>(m_display));
#endif
}

std::optional<double> X11ScreenSaverIdleSource::secondsSinceUserInput()
{
#ifdef QUILLSTEAD_HAVE_X11
    if (!m_display)
        return std::nullopt;
    // Open only where the library is.
    const XScreenSaverLibrary *screenSaver = XScreenSaverLibrary::get();
    auto *display = static_cast<Display *>(m_display);
    XScreenSaverInfo *info = screenSaver->allocInfo();
    if (!info)
        return std::nullopt;
    std::optional<double> seconds;
    if (screenSaver->queryInfo(display, DefaultRootWindow(display), info))
        seconds = static_cast<double>(info->idle) / 1000.0;
    XFree(info);
    return seconds;
#else
    return std::nullopt;
#endif
}

} // namespace quillstead
