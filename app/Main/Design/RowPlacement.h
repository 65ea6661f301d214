#pragma once

#include <Qt>

class QHBoxLayout;
class QWidget;

namespace quillstead {

// Adds `widget` to `row` as wide as the row allows up to the widget's maximum width, at the row's
// leading edge or centred in it (`placement`: Qt::AlignLeft or Qt::AlignHCenter); the rest of the row
// stays empty. `vertical` aligns it in a row taller than it.
//
// Not a layout alignment: a widget added with AlignHCenter gets only its size hint's width, and a box
// layout asks each child its height at the layout's whole width, past the child's maximum. A wrapped
// text measured so was given fewer lines of room than it draws at its real width, and was cut.
void addPlaced(QHBoxLayout *row, QWidget *widget, Qt::Alignment placement, Qt::Alignment vertical = {});

// A row of its own for `widget`, placed as addPlaced does, to go into a column.
QHBoxLayout *placedRow(QWidget *widget, Qt::Alignment placement = Qt::AlignHCenter);

} // namespace quillstead
