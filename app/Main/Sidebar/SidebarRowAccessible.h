#pragma once

class QAbstractButton;
class QKeyEvent;

namespace quillstead::SidebarRowAccessible {

// The sidebar's rows (the navigation rows and the project threads) switch the screen beside the
// sidebar: they read as tabs, selected while their screen shows, and their action clicks them. Qt
// reads a checkable button as a tick box whose action only toggles it, which switches nothing.
void install();

// Enter and Return click the row as Space does; true when the key was taken.
bool clickOnEnter(QAbstractButton &row, const QKeyEvent &event);

} // namespace quillstead::SidebarRowAccessible
