#pragma once

struct _XDisplay;

namespace quillstead::WindowCompositing {

// Whether the desktop blends a translucent window with what lies beneath it. An X11 desktop does
// only while a compositing manager holds the screen's _NET_WM_CM_S<n> selection; without one the
// transparent pixels of a window come out black. Other window systems (Wayland, offscreen) blend.
// Asked anew each time: a compositor may start or stop during the run.
bool blendsTranslucentWindows();

// The X11 question on a connection the caller holds: true when a compositing manager owns the
// selection of that screen.
bool x11CompositorRuns(_XDisplay *display, int screen);

} // namespace quillstead::WindowCompositing
