// X11's headers define macros that clash with Qt's: every Qt and project header comes first.
#include "platform/Desktop/FrontApplication.h"

#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Diagnostics/ThreadName.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <atomic>
#include <thread>

#ifdef QUILLSTEAD_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/Desktop/X11WindowProperties.h"
#include "platform/Input/X11ErrorCapture.h"
#endif

namespace quillstead {

void FrontApplicationWatcher::publish(const std::optional<FrontApplication> &front)
{
    if (front == m_current)
        return;
    m_current = front;
    Q_EMIT changed(m_current);
}

std::unique_ptr<FrontApplicationWatcher> FrontApplicationWatcher::create()
{
#ifdef QUILLSTEAD_HAVE_X11
    return std::make_unique<X11FrontApplicationWatcher>();
#else
    return std::make_unique<NullFrontApplicationWatcher>();
#endif
}

#ifdef QUILLSTEAD_HAVE_X11

struct X11FrontApplicationWatcher::Connection
{
    Display *display = nullptr;
    Window root = 0;
    Atom activeWindow = 0;
    X11WindowProperties::Atoms atoms;
    Window watched = 0; // the front window whose events we asked for
    long watchedMask = NoEventMask;
    int wakeFd = -1;
    std::atomic<bool> stopping = false;
    std::thread thread;
    QPointer<X11FrontApplicationWatcher> owner;
    qint64 ownPid = QCoreApplication::applicationPid();

    ~Connection()
    {
        if (thread.joinable()) {
            stopping = true;
            const quint64 one = 1;
            [[maybe_unused]] const ssize_t written = ::write(wakeFd, &one, sizeof one);
            thread.join();
        }
        if (display) {
            X11ErrorCapture::instance().remove(display);
            XCloseDisplay(display);
        }
        if (wakeFd >= 0)
            ::close(wakeFd);
    }

    bool open()
    {
        display = XOpenDisplay(nullptr);
        if (!display)
            return false;
        X11ErrorCapture::instance().add(display);
        root = DefaultRootWindow(display);
        activeWindow = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        atoms = X11WindowProperties::Atoms::intern(display);
        wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        return wakeFd >= 0;
    }

    // The window the window manager calls active; 0 when it names none. `known` says whether the
    // property exists at all (a window manager runs).
    Window activeFromProperty(bool &known)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        known = XGetWindowProperty(display, root, activeWindow, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                                   &data)
                == Success
            && type == XA_WINDOW && format == 32 && count == 1;
        Window window = 0;
        if (known)
            window = Window(*reinterpret_cast<unsigned long *>(data));
        if (data)
            XFree(data);
        X11ErrorCapture::instance().take(display);
        return window;
    }

    // Without a window manager: the focus window's ancestor just below the root.
    Window focusTopLevel()
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        if (focus == None || focus == PointerRoot || focus == root)
            return 0;
        Window current = focus;
        for (int depth = 0; depth < 64; ++depth) {
            Window rootReturn = 0, parent = 0;
            Window *children = nullptr;
            unsigned int count = 0;
            const Status ok = XQueryTree(display, current, &rootReturn, &parent, &children, &count);
            if (children)
                XFree(children);
            if (X11ErrorCapture::instance().take(display) != 0 || !ok)
                return 0;
            if (parent == root || parent == 0)
                return current;
            current = parent;
        }
        return 0;
    }

    std::optional<FrontApplication> describe(Window window)
    {
        if (window == 0)
            return std::nullopt;
        FrontApplication front;
        front.window = window;
        XClassHint hint{nullptr, nullptr};
        if (XGetClassHint(display, window, &hint)) {
            front.instanceName = QString::fromLocal8Bit(hint.res_name ? hint.res_name : "");
            front.appClass = QString::fromLocal8Bit(hint.res_class ? hint.res_class : "");
            if (hint.res_name)
                XFree(hint.res_name);
            if (hint.res_class)
                XFree(hint.res_class);
        }
        front.pid = X11WindowProperties::pid(display, window, atoms);
        front.title = X11WindowProperties::title(display, window, atoms);
        // A window gone between the reading and these requests: nothing is in front.
        if (X11ErrorCapture::instance().take(display) != 0)
            return std::nullopt;
        front.isOwnProcess = front.pid && *front.pid == ownPid;
        return front;
    }

    std::optional<FrontApplication> read(bool &managed)
    {
        const Window active = activeFromProperty(managed);
        if (!managed)
            return readFocus();
        std::optional<FrontApplication> front = describe(active);
        watch(front ? active : 0, PropertyChangeMask);
        return front;
    }

    // The focus leaving the front window shows in that window's focus events, the focus coming from
    // nowhere (None, PointerRoot, the root) in the root's. A move between reading the focus and
    // watching its window would show in neither, so the focus is read again once the window is watched.
    std::optional<FrontApplication> readFocus()
    {
        Window window = focusTopLevel();
        while (!stopping) {
            watch(window, PropertyChangeMask | FocusChangeMask);
            const Window again = focusTopLevel();
            if (again == window)
                break;
            window = again;
        }
        return describe(window);
    }

    // Events of the front window only: another client's window, so only our own mask on it changes,
    // and the previous one's is given back.
    void watch(Window window, long mask)
    {
        if (window == watched && mask == watchedMask)
            return;
        if (watched != 0 && watched != window)
            XSelectInput(display, watched, NoEventMask);
        if (window != 0)
            XSelectInput(display, window, mask);
        XSync(display, False);
        X11ErrorCapture::instance().take(display); // a window already gone
        watched = window;
        watchedMask = mask;
    }

    bool isTitleChange(const XPropertyEvent &event) const
    {
        return event.window == watched && watched != 0 && (event.atom == atoms.netWmName || event.atom == XA_WM_NAME);
    }

    void post(const std::optional<FrontApplication> &front)
    {
        QMetaObject::invokeMethod(
            owner.data(),
            [target = owner, front] {
                if (target)
                    target->publish(front);
            },
            Qt::QueuedConnection);
    }

    void run()
    {
        nameCurrentThread("front-app", Log::app);
        XSelectInput(display, root, PropertyChangeMask | FocusChangeMask);
        bool managed = false;
        std::optional<FrontApplication> last = read(managed);
        post(last);
        XFlush(display);
        pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wakeFd, POLLIN, 0}};
        while (!stopping) {
            // Only events wake us: property changes, and without a window manager focus changes.
            if (XPending(display) == 0)
                ::poll(fds, 2, -1);
            if (stopping)
                break;
            bool changed = false;
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == PropertyNotify
                    && (event.xproperty.atom == activeWindow || isTitleChange(event.xproperty)))
                    changed = true;
                else if ((event.type == FocusIn || event.type == FocusOut) && !managed)
                    changed = true;
            }
            if (!changed)
                continue;
            const std::optional<FrontApplication> now = read(managed);
            if (now != last) {
                last = now;
                post(now);
            }
        }
    }
};

X11FrontApplicationWatcher::X11FrontApplicationWatcher(QObject *parent)
    : FrontApplicationWatcher(parent)
{
}

X11FrontApplicationWatcher::~X11FrontApplicationWatcher() = default;

bool X11FrontApplicationWatcher::start()
{
    if (m_connection)
        return true;
    auto connection = std::make_unique<Connection>();
    if (!connection->open()) {
        qCInfo(Log::app, "FrontApplicationWatcher: no X11 display; the front application stays unknown");
        return false;
    }
    connection->owner = this;
    Connection *raw = connection.get();
    connection->thread = std::thread([raw] { raw->run(); });
    m_connection = std::move(connection);
    return true;
}

#else

struct X11FrontApplicationWatcher::Connection
{
};

X11FrontApplicationWatcher::X11FrontApplicationWatcher(QObject *parent)
    : FrontApplicationWatcher(parent)
{
}

X11FrontApplicationWatcher::~X11FrontApplicationWatcher() = default;

bool X11FrontApplicationWatcher::start()
{
    return false;
}

#endif

} // namespace quillstead
