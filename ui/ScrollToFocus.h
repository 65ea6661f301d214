#pragma once

class QWidget;

namespace quillstead::ScrollToFocus {

// Keeps the control that takes the keyboard focus in sight: every scroll area between it and its
// window scrolls it into view when the focus arrives by keyboard or from the program. A click, a
// popup closing, the window coming back, or Qt passing on the focus of a control that was hidden or
// switched off leave the view where it was. Once per application; later calls do nothing.
void install();

// Scrolls each scroll area that holds the widget, innermost first, until it shows.
void reveal(QWidget *widget);

} // namespace quillstead::ScrollToFocus
