#pragma once

class QApplication;

namespace quillstead::FocusSaidFirst {

// Tab into a text field selects its text, and Qt tells a screen reader of that selection and of the caret
// before it tells of the focus: the screen reader then takes the field as already current and reads
// nothing of it. While a control takes the focus, what its caret and selection did is held back, so that
// its focus is told first; the screen reader reads the field then, with what it holds. A field filled just
// before it takes the focus (a prefilled name) told its caret before its focus too: what a control without
// the focus tells of its caret and selection waits for the end of the loop's turn, and is dropped when the
// control took the focus meanwhile.
void install(QApplication &app);

} // namespace quillstead::FocusSaidFirst
