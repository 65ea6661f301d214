/*
 * Runs Qt platform names and Wayland display flags through the choice of key source. A sign of
 * Wayland in either input gives the portal, `xcb` without one gives X11 grabs, and the other rows
 * have no source.
 */
#include "platform/Input/GlobalKeySource.h"

#include <gtest/gtest.h>

namespace quillstead {
namespace {

using Kind = GlobalKeySource::Kind;

TEST(GlobalKeySourceKind, WaylandSessionsTakeThePortalAndOnlyAPlainX11DisplayGrabs)
{
    struct Row
    {
        const char *what;
        const char *platform;
        bool waylandDisplay;
        Kind expected;
    };
    // `xcb` stands here twice with just the flag changed: false gives x11 and true gives portal,
    // so the flag outranks the name.
    const Row rows[] = {
        {"a Wayland client", "wayland", true, Kind::portal},
        {"a Wayland client by Qt's platform name alone", "wayland-egl", false, Kind::portal},
        {"an X11 client on an X11 display", "xcb", false, Kind::x11},
        {"an X11 client under XWayland, whose grabs see X windows only", "xcb", true, Kind::portal},
        {"drawn offscreen in a Wayland session", "offscreen", true, Kind::portal},
        {"drawn offscreen with no display", "offscreen", false, Kind::none},
        {"a framebuffer", "eglfs", false, Kind::none},
    };
    for (const Row &row : rows)
        EXPECT_EQ(GlobalKeySource::kindFor(QString::fromLatin1(row.platform), row.waylandDisplay), row.expected)
            << row.what;
}

} // namespace
} // namespace quillstead
