/*
 * Listens on a private X connection for windows being mapped on the root window, so a caller can
 * discard old events, show a window and wait for it. Built without X11, it never connects and a
 * wait fails at once.
 */
#include "bench/MapWatch.h"

#include <QElapsedTimer>

#if QUILLSTEAD_HAVE_X11
#include <X11/Xlib.h>
#include <poll.h>

namespace quillstead {

namespace {

Display *display(void *handle)
{
    return static_cast<Display *>(handle);
}

} // namespace

MapWatch::MapWatch()
    : m_display(XOpenDisplay(nullptr))
{
    if (m_display) {
        XSelectInput(display(m_display), DefaultRootWindow(display(m_display)), SubstructureNotifyMask);
        XSync(display(m_display), True);
    }
}

MapWatch::~MapWatch()
{
    if (m_display)
        XCloseDisplay(display(m_display));
}

void MapWatch::forget()
{
    // The round trip brings in events already sent, then True discards the queue.
    XSync(display(m_display), True);
}

bool MapWatch::waitForMap(int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < limitMs) {
        while (XPending(display(m_display))) {
            XEvent event;
            XNextEvent(display(m_display), &event);
            if (event.type == MapNotify && !event.xmap.override_redirect)
                return true;
        }
        // The queue is empty here, so sleeping on the socket misses nothing; 20 ms bounds the
        // overrun.
        pollfd connection{ConnectionNumber(display(m_display)), POLLIN, 0};
        poll(&connection, 1, 20);
    }
    return false;
}

} // namespace quillstead

#else

namespace quillstead {

MapWatch::MapWatch() = default;
MapWatch::~MapWatch() = default;
void MapWatch::forget() { }
bool MapWatch::waitForMap(int)
{
    return false;
}

} // namespace quillstead

#endif
