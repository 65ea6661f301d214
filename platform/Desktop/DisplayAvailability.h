#pragma once

#include <QString>

namespace quillstead {

// Whether a windowing system is reachable before QApplication is created: Qt aborts the
// process when it cannot connect to one, so the entry point checks first and explains.
namespace DisplayAvailability {

// Empty when a display answers (or a platform plugin was chosen explicitly); otherwise the
// message to print. A set DISPLAY or WAYLAND_DISPLAY counts only when its server accepts a
// connection.
QString missingDisplayMessage();

} // namespace DisplayAvailability
} // namespace quillstead
