#pragma once

class QWidget;

namespace quillstead::FirstFocus {

// A screen that appears gives the keyboard to one of its controls, so that a screen reader reads the new
// screen and Space acts on it: the control marked here, or else the first on the screen's Tab chain that
// is not passed over.
void mark(QWidget &control);
// A control that is on the Tab chain but never the one a screen starts on (help in the title bar).
void passOver(QWidget &control);
// Gives the keyboard to the shown `screen`'s first control; false when it has none.
bool enter(QWidget &screen);
// The control `enter` would give the keyboard to, or null.
QWidget *of(QWidget &screen);

} // namespace quillstead::FirstFocus
