#pragma once

#include <QString>

class QWidget;

namespace quillstead::ScreenTitle {

// The heading a screen is known by. The focus that lands on a new screen's first control reads only that
// control ("Continue push button", the same words as the button just pressed), so the screen's heading is
// said as it appears.
void mark(QWidget &heading);
// The words of the shown `screen`'s marked heading as a screen reader reads them (a screen may be its own
// heading), else the screen's accessible name; empty without either.
QString of(const QWidget &screen);

} // namespace quillstead::ScreenTitle
