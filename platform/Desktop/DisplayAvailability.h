#pragma once

#include <QString>

namespace quillstead {

// Whether a windowing system is reachable before QApplication is created: Qt aborts the
// process when it cannot connect to one, so the entry point checks first and explains.
namespace DisplayAvailability {

// Empty when a display is available (or a platform plugin was chosen explicitly);
// otherwise the message to print.
QString missingDisplayMessage();

} // namespace DisplayAvailability
} // namespace quillstead
