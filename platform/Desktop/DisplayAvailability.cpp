// Kept apart from the Qt event code: X11's headers define macros (KeyPress, …) that clash with it.
#include "platform/Desktop/DisplayAvailability.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#ifdef QUILLSTEAD_HAVE_X11
#include <xcb/xcb.h>
#endif

namespace quillstead::DisplayAvailability {

namespace {

// The server's setup answer, which also tells a refused client: Xlib's whole connection would
// add its own round trips and set-up to every start.
bool x11Answers(const QByteArray &display)
{
#ifdef QUILLSTEAD_HAVE_X11
    xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
    const bool answered = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answered;
#else
    Q_UNUSED(display);
    return true; // cannot ask: leave it to Qt
#endif
}

// The compositor's socket: WAYLAND_DISPLAY as a path when absolute, else inside XDG_RUNTIME_DIR.
bool waylandAnswers(const QString &display)
{
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!QDir::isAbsolutePath(display) && runtimeDir.isEmpty())
        return false;
    const QByteArray bytes
        = QFile::encodeName(QDir::isAbsolutePath(display) ? display : QDir(runtimeDir).filePath(display));
    sockaddr_un address{};
    if (bytes.size() >= static_cast<qsizetype>(sizeof address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, bytes.constData(), bytes.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

} // namespace

QString missingDisplayMessage()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return {};
    const QByteArray x11 = qgetenv("DISPLAY");
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (x11.isEmpty() && wayland.isEmpty()) {
        return QStringLiteral("Quillstead needs a graphical session: neither DISPLAY nor WAYLAND_DISPLAY is set. "
                              "Start it from a desktop session, or set QT_QPA_PLATFORM (for example "
                              "QT_QPA_PLATFORM=offscreen) to run without one.");
    }
    if ((!wayland.isEmpty() && waylandAnswers(wayland)) || (!x11.isEmpty() && x11Answers(x11)))
        return {};
    QStringList tried;
    if (!x11.isEmpty())
        tried << QStringLiteral("DISPLAY=") + QString::fromLocal8Bit(x11);
    if (!wayland.isEmpty())
        tried << QStringLiteral("WAYLAND_DISPLAY=") + wayland;
    return QStringLiteral("Quillstead needs a graphical session: no display answers at %1. "
                          "Start it from a desktop session, or set QT_QPA_PLATFORM (for example "
                          "QT_QPA_PLATFORM=offscreen) to run without one.")
        .arg(tried.join(QStringLiteral(" or ")));
}

} // namespace quillstead::DisplayAvailability
