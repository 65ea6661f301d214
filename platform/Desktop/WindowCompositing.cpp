#include "platform/Desktop/WindowCompositing.h"

#include <QByteArray>

#ifdef QUILLSTEAD_HAVE_X11
#include "platform/Desktop/QtX11Display.h"
#endif

namespace quillstead::WindowCompositing {

bool blendsTranslucentWindows()
{
#ifdef QUILLSTEAD_HAVE_X11
    if (Display *display = qtX11Display())
        return x11CompositorRuns(display, DefaultScreen(display));
#endif
    return true;
}

bool x11CompositorRuns(_XDisplay *display, int screen)
{
#ifdef QUILLSTEAD_HAVE_X11
    if (!display)
        return false;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    // Only if exists: a server where no compositor ever ran has no such atom, and none owns it.
    const Atom selection = XInternAtom(display, name.constData(), True);
    return selection != None && XGetSelectionOwner(display, selection) != None;
#else
    Q_UNUSED(display);
    Q_UNUSED(screen);
    return false;
#endif
}

} // namespace quillstead::WindowCompositing
