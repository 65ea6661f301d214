#include "platform/Desktop/PanelWindowHints.h"

#include <QWindow>

#include <iterator>

#ifdef QUILLSTEAD_HAVE_X11
#include "platform/Desktop/QtX11Display.h"

#include <X11/Xatom.h>
#endif

namespace quillstead::PanelWindowHints {

void makeStickyPanel(QWindow &window)
{
#ifdef QUILLSTEAD_HAVE_X11
    Display *display = qtX11Display();
    if (!display)
        return;
    const Window id = Window(window.winId());
    // Called before the window is mapped, when window managers read these: every workspace (desktop
    // 0xFFFFFFFF) and the sticky state for managers that read that instead.
    const unsigned long allDesktops = 0xFFFFFFFFul;
    XChangeProperty(display, id, XInternAtom(display, "_NET_WM_DESKTOP", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&allDesktops), 1);
    const Atom states[]
        = {XInternAtom(display, "_NET_WM_STATE_STICKY", False), XInternAtom(display, "_NET_WM_STATE_ABOVE", False),
           XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False),
           XInternAtom(display, "_NET_WM_STATE_SKIP_PAGER", False)};
    XChangeProperty(display, id, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeAppend,
                    reinterpret_cast<const unsigned char *>(states), int(std::size(states)));
    XFlush(display);
#else
    Q_UNUSED(window);
#endif
}

} // namespace quillstead::PanelWindowHints
