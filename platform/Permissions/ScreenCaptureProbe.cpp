/*
 * Finds out whether the screen is readable by grabbing a single pixel of the primary screen and
 * checking the result.
 */
#include "platform/Permissions/ScreenCaptureProbe.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace quillstead {

std::unique_ptr<ScreenCaptureProbe> ScreenCaptureProbe::create()
{
    return std::make_unique<ScreenGrabProbe>();
}

bool ScreenGrabProbe::canCaptureScreen()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    // Window id 0 stands for the whole screen.
    const QPixmap pixel = screen->grabWindow(0, 0, 0, 1, 1);
    return !pixel.isNull() && pixel.width() >= 1 && pixel.height() >= 1;
}

} // namespace quillstead
