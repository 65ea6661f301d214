#pragma once

// Built only where X11 was found (QUILLSTEAD_HAVE_X11). Include after any other Qt header: X11's
// macros clash with Qt's names.

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>

namespace quillstead {

// Qt's own Xlib connection where the application draws through X11, else null: asking there
// opens nothing.
inline Display *qtX11Display()
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

} // namespace quillstead
