#include "platform/Desktop/XEmbedTrayWatch.h"

#include "core/Services/Diagnostics/Logger.h"

#include <QSocketNotifier>

#ifdef QUILLSTEAD_HAVE_X11
#include "platform/Input/X11ErrorCapture.h"
#endif

namespace quillstead {

#ifdef QUILLSTEAD_HAVE_X11
namespace {

class X11EmbedTrayWatch final : public XEmbedTrayWatch
{
public:
    explicit X11EmbedTrayWatch(Display *display)
        : m_display(display)
        , m_root(DefaultRootWindow(display))
        , m_selection(XInternAtom(
              display, ("_NET_SYSTEM_TRAY_S" + QByteArray::number(DefaultScreen(display))).constData(), False))
        , m_manager(XInternAtom(display, "MANAGER", False))
        , m_notifier(ConnectionNumber(display), QSocketNotifier::Read, this)
    {
        X11ErrorCapture::instance().add(m_display);
        // Our own connection: this mask is ours alone and replaces nothing of Qt's.
        XSelectInput(m_display, m_root, StructureNotifyMask);
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] { readEvents(); });
        askOwner();
    }

    ~X11EmbedTrayWatch() override
    {
        X11ErrorCapture::instance().remove(m_display);
        XCloseDisplay(m_display);
    }

private:
    // One round trip, at the start and when an announcement or a departure says the owner changed.
    void askOwner()
    {
        const Window owner = XGetSelectionOwner(m_display, m_selection);
        follow(owner);
        readEvents(); // a reply may have brought events Xlib now holds without the socket being readable
    }

    void follow(Window owner)
    {
        m_owner = owner;
        if (owner != None) {
            // Its destruction is how a manager's leaving reaches us. A manager gone meanwhile fails this
            // harmlessly, and its DestroyNotify or the next ask sets it right.
            XSelectInput(m_display, owner, StructureNotifyMask);
            XSync(m_display, False);
            if (X11ErrorCapture::instance().take(m_display) != 0)
                m_owner = None;
        }
        setPresent(m_owner != None);
    }

    void readEvents()
    {
        bool ownerChanged = false;
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == ClientMessage && event.xclient.window == m_root && event.xclient.message_type == m_manager
                && static_cast<Atom>(event.xclient.data.l[1]) == m_selection) {
                qCInfo(Log::app, "tray: an XEmbed tray manager announced itself");
                ownerChanged = true;
            } else if (event.type == DestroyNotify && m_owner != None && event.xdestroywindow.window == m_owner) {
                qCInfo(Log::app, "tray: the XEmbed tray manager went away");
                ownerChanged = true;
            }
        }
        if (ownerChanged)
            askOwner();
    }

    Display *m_display;
    Window m_root;
    Atom m_selection;
    Atom m_manager;
    Window m_owner = None;
    QSocketNotifier m_notifier;
};

} // namespace
#endif

std::unique_ptr<XEmbedTrayWatch> XEmbedTrayWatch::open(const QByteArray &displayName)
{
#ifdef QUILLSTEAD_HAVE_X11
    Display *display = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (!display)
        return nullptr;
    return std::make_unique<X11EmbedTrayWatch>(display);
#else
    Q_UNUSED(displayName);
    return nullptr;
#endif
}

} // namespace quillstead
