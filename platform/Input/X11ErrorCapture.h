#pragma once

// Xlib's error handler is one for the process, and its default exits. Include after every Qt and
// project header: X11's macros (KeyPress, Status, ...) clash with them. Only where X11 was found.

#include <X11/Xlib.h>

#include <map>
#include <mutex>
#include <utility>

namespace quillstead {

// Errors on a connection added here are kept for the request that caused them; any other goes to
// the handler before.
struct X11ErrorCapture
{
    std::mutex mutex;
    std::map<Display *, int> lastError; // connections added, 0 when no error
    XErrorHandler previous = nullptr;

    static X11ErrorCapture &instance()
    {
        static X11ErrorCapture capture;
        return capture;
    }

    static int handle(Display *display, XErrorEvent *event)
    {
        X11ErrorCapture &self = instance();
        XErrorHandler previous = nullptr;
        {
            std::lock_guard lock(self.mutex);
            const auto found = self.lastError.find(display);
            if (found != self.lastError.end()) {
                if (found->second == 0)
                    found->second = event->error_code;
                return 0;
            }
            previous = self.previous;
        }
        return previous ? previous(display, event) : 0;
    }

    void add(Display *display)
    {
        // Whoever set a handler since (Qt's X11 platform sets one when it starts) is chained, not
        // lost. Xlib's own lock is taken outside ours.
        const XErrorHandler current = XSetErrorHandler(&X11ErrorCapture::handle);
        std::lock_guard lock(mutex);
        if (current != &X11ErrorCapture::handle)
            previous = current;
        lastError[display] = 0;
    }
    void remove(Display *display)
    {
        std::lock_guard lock(mutex);
        lastError.erase(display);
    }
    // The first error since the last take, then cleared.
    int take(Display *display)
    {
        std::lock_guard lock(mutex);
        return std::exchange(lastError[display], 0);
    }
};


} // namespace quillstead
