#pragma once

class QWidget;

namespace quillstead {

// Brings the application's windows forward from anywhere (menus, the coordinator, URL callbacks):
// shown, restored from minimised, raised and activated. The windows register themselves.
namespace MainWindowOpener {

// Non-owning; the registration ends when the window is destroyed.
void registerMain(QWidget *window);
void registerDiagnostics(QWidget *window);
// False when no such window is registered.
bool openMain();
bool openDiagnostics();

} // namespace MainWindowOpener

} // namespace quillstead
