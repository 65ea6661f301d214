#pragma once

class QWidget;

namespace quillstead::DecorativeAccessible {

// Marks a widget that only decorates (an icon tile beside its own title) so that a screen reader passes
// over it: no name, no role of a control, nothing to press, whatever class draws it.
void mark(QWidget *widget);
bool isMarked(const QWidget *widget);

} // namespace quillstead::DecorativeAccessible
