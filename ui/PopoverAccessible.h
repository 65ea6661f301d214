#pragma once

class QString;
class QWidget;

namespace quillstead::PopoverAccessible {

// Qt leaves every popup window out of the application's windows, so a screen reader follows a popover
// (a mute menu, a checklist beside its button) only by its focus and cannot review it. With this, an
// open popup the project named is listed among the application's windows, read with its role.
// Installed with the application's look, before anything is asked of the application's node.
void install();

// Names a popover and gives it its role (a popup menu, a dialog) so that it is listed while it is open.
void present(QWidget &popover, const QString &name, bool isMenu);

} // namespace quillstead::PopoverAccessible
