#pragma once

// Properties of a top-level X11 window read on a connection the caller owns (its thread). Include
// after every Qt and project header, only where X11 was found: X11's macros clash with Qt's.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <optional>

namespace quillstead::X11WindowProperties {

struct Atoms
{
    Atom netWmName = 0;
    Atom utf8String = 0;
    Atom netWmPid = 0;

    static Atoms intern(Display *display)
    {
        return Atoms{XInternAtom(display, "_NET_WM_NAME", False), XInternAtom(display, "UTF8_STRING", False),
                     XInternAtom(display, "_NET_WM_PID", False)};
    }
};

// The whole of a property of the given type and 8-bit format; nothing when absent or of another type.
inline std::optional<QByteArray> bytesOf(Display *display, Window window, Atom property, Atom type)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    // Titles are short; 64 KiB (in 32-bit units) is far beyond any a window manager shows.
    const int status = XGetWindowProperty(display, window, property, 0, 16384, False, type, &actualType, &format,
                                          &count, &after, &data);
    std::optional<QByteArray> bytes;
    if (status == Success && actualType == type && format == 8)
        bytes = QByteArray(reinterpret_cast<const char *>(data), qsizetype(count));
    if (data)
        XFree(data);
    return bytes;
}

// _NET_WM_NAME as UTF-8, else WM_NAME (Latin-1 as ICCCM's STRING, or the locale's compound text);
// nothing when the window has neither or its title is empty.
inline std::optional<QString> title(Display *display, Window window, const Atoms &atoms)
{
    if (const std::optional<QByteArray> utf8 = bytesOf(display, window, atoms.netWmName, atoms.utf8String);
        utf8 && !utf8->isEmpty())
        return QString::fromUtf8(*utf8);
    XTextProperty property{};
    std::optional<QString> name;
    if (XGetWMName(display, window, &property) && property.value && property.nitems > 0) {
        if (property.encoding == XA_STRING) {
            name = QString::fromLatin1(reinterpret_cast<const char *>(property.value), qsizetype(property.nitems));
        } else {
            char **list = nullptr;
            int count = 0;
            if (XmbTextPropertyToTextList(display, &property, &list, &count) >= Success && list && count > 0)
                name = QString::fromLocal8Bit(list[0]);
            if (list)
                XFreeStringList(list);
        }
    }
    if (property.value)
        XFree(property.value);
    if (name && name->isEmpty())
        return std::nullopt;
    return name;
}

inline std::optional<qint64> pid(Display *display, Window window, const Atoms &atoms)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    std::optional<qint64> value;
    if (XGetWindowProperty(display, window, atoms.netWmPid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data)
            == Success
        && type == XA_CARDINAL && format == 32 && count == 1)
        value = qint64(*reinterpret_cast<unsigned long *>(data));
    if (data)
        XFree(data);
    return value;
}

} // namespace quillstead::X11WindowProperties
