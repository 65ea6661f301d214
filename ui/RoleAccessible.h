#pragma once

#include <QAccessible>

class QToolButton;
class QWidget;

namespace quillstead::RoleAccessible {

// Makes a widget of the project's own classes read with `role` and its accessible name: a card as a
// group named for what it is, a logo as a graphic named for its provider, a popover as the kind of
// window it is, a sheet drawn inside its window as a modal dialog. Qt otherwise reads a plain widget as a
// filler and a frame as a window frame. A button keeps a press action that clicks it; another control's
// press is a Space key, as the keyboard presses it. For the project's own classes: Qt answers for its own
// (a QFrame) before any factory is asked.
void readAs(QWidget &widget, QAccessible::Role role);
// As above, and read as modal: what lies outside it cannot be reached while it shows.
void readAsModal(QWidget &widget, QAccessible::Role role);
// A control that shows or hides more (a "Show full request" button, a header over steps): an expandable
// button, expanded or collapsed as it is now. Call again when it turns; a screen reader is told.
void readAsDisclosure(QWidget &widget, bool expanded);
// One of several choices drawn by the project: a radio button, checked when it is the chosen one.
void readAsChoice(QWidget &widget, bool chosen);
// A button that opens its menu as soon as it is pressed: Qt reads it as a menu button whose only action
// does nothing, so a screen reader's press left the menu shut. Its action here opens the menu, once the
// request has been answered (the menu runs its own loop until it closes).
void readAsMenuButton(QToolButton &button);

} // namespace quillstead::RoleAccessible
