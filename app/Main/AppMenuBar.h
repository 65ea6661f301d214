#pragma once

#include <QUrl>

#include <functional>
#include <optional>

class QMenuBar;

namespace quillstead {

// The application's menu commands: "About Ondi", "Diagnostics…" and the help group. No command has a shortcut.
namespace AppMenuBar {

// Adds the menus to the bar; "Help & Feedback…" brings the main window forward and calls
// showHelpSheet (the bar is built with the first frame, before the coordinator it reaches).
// "Email Support…" opens a new mail to `supportEmail` with the subject "Ondi support" and the
// diagnostic footer; without an address the item is left out.
void install(QMenuBar &bar, std::function<void()> showHelpSheet, const std::optional<QString> &supportEmail);

// The help page of the web application; none when no web base is configured.
std::optional<QUrl> helpURL();

} // namespace AppMenuBar

} // namespace quillstead
