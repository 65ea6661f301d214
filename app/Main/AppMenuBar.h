#pragma once

#include <QUrl>
#include <optional>

class QMenuBar;

namespace quillstead {

class AppCoordinator;

// The application's menu commands: "About Ondi", "Diagnostics…" and the help group. No command has a shortcut.
namespace AppMenuBar {

// Adds the menus to the bar; the actions reach the coordinator while it lives.
void install(QMenuBar &bar, AppCoordinator &coordinator);

// The help page of the web application; none when no web base is configured.
std::optional<QUrl> helpURL();
// A new mail to support with the subject "Ondi support" and, when there is one, the diagnostic
// footer as its body.
QUrl supportMailURL();

} // namespace AppMenuBar

} // namespace quillstead
