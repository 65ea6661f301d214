#pragma once

class QVBoxLayout;
class QWidget;

namespace quillstead {

// The frame of a form set in a sheet (a helper's edit forms): at most 560 wide on the raised ground,
// its rows in a column 20 in from the edges and 14 apart. Returns that column.
QVBoxLayout *frameSheetForm(QWidget *form);

} // namespace quillstead
