#pragma once

class QWindow;

namespace quillstead::PanelWindowHints {

// Asks the window manager to show a floating panel on every workspace, above other windows and out
// of the taskbar and pager. Only X11 window managers understand it; elsewhere it does nothing.
void makeStickyPanel(QWindow &window);

} // namespace quillstead::PanelWindowHints
