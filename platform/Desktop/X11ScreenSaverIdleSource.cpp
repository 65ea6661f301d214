// Kept apart from the Qt event code: X11's headers define macros (KeyPress, …) that clash with it.
#include "platform/Desktop/UserIdleSource.h"

#ifdef QUILLSTEAD_HAVE_X11
#include "platform/Desktop/QtX11Display.h"
#include "platform/Desktop/X11ScreenSaverQuery.h"
#endif

namespace quillstead {

X11ScreenSaverIdleSource::X11ScreenSaverIdleSource()
{
#ifdef QUILLSTEAD_HAVE_X11
    Display *display = qtX11Display();
    // Qt's connection is used when there is one; only a connection opened here is the destructor's
    // to close.
    m_ownsDisplay = !display;
    if (m_ownsDisplay)
        display = XOpenDisplay(nullptr);
    if (!display)
        return;
    const std::optional<int> opcode = X11ScreenSaverQuery::open(display);
    if (!opcode) {
        // m_display is still null at this point, so the destructor would not close this
        // connection. A borrowed one stays open for Qt.
        if (m_ownsDisplay)
            XCloseDisplay(display);
        return;
    }
    m_display = display;
    m_opcode = *opcode;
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
    // Null when no display could be reached or it lacks the extension. The answer is then unknown
    // rather than zero, which would mean input just now.
    if (!m_display)
        return std::nullopt;
    auto *display = static_cast<Display *>(m_display);
    const auto idle = X11ScreenSaverQuery::idleMilliseconds(display, m_opcode, DefaultRootWindow(display));
    if (!idle)
        return std::nullopt;
    return static_cast<double>(*idle) / 1000.0;
#else
    return std::nullopt;
#endif
}

} // namespace quillstead
