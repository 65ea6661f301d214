#pragma once

class QColor;
class QWidget;

namespace quillstead {

// Fills the widget's ground with the colour (its palette's Window role, kept with any transparency,
// which a style sheet's colour name would lose).
void setGround(QWidget *widget, const QColor &colour);

} // namespace quillstead
