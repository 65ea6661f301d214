#include "platform/Desktop/DisplayAvailability.h"

#include <QtGlobal>

namespace quillstead::DisplayAvailability {

QString missingDisplayMessage()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return {};
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return {};
    return QStringLiteral("Quillstead needs a graphical session: neither DISPLAY nor WAYLAND_DISPLAY is set. "
                          "Start it from a desktop session, or set QT_QPA_PLATFORM (for example "
                          "QT_QPA_PLATFORM=offscreen) to run without one.");
}

} // namespace quillstead::DisplayAvailability
