#pragma once

#include <QAccessible>

class QWidget;

namespace quillstead::RoleAccessible {

// Makes a widget of the project's own classes read with `role` and its accessible name: a card as a
// group named for what it is, a logo as a graphic named for its provider, a popover as the kind of
// window it is. Qt otherwise reads a plain widget as a filler and a frame as a window frame. For the
// project's own classes: Qt answers for its own (a QFrame) before any factory is asked.
void readAs(QWidget &widget, QAccessible::Role role);

} // namespace quillstead::RoleAccessible
