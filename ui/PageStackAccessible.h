#pragma once

namespace quillstead::PageStackAccessible {

// A stack of pages (a QStackedWidget: the screens beside the sidebar, a screen's steps) reads as a plain
// container, as a screen reader passes over. Qt reads it as a layered pane, which a screen reader names
// each time the focus enters it ("layered pane, Invite team push button"). Installed with the
// application's look, before any view is asked for its reading. Idempotent.
void install();

} // namespace quillstead::PageStackAccessible
