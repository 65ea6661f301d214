#pragma once

class QApplication;

namespace quillstead::FocusSaidFirst {

// Tab into a text field selects its text, and Qt tells a screen reader of that selection and of the caret
// before it tells of the focus: the screen reader then takes the field as already current and reads
// nothing of it. While a control takes the focus, what its caret and selection did is held back, so that
// its focus is told first; the screen reader reads the field then, with what it holds.
void install(QApplication &app);

} // namespace quillstead::FocusSaidFirst
