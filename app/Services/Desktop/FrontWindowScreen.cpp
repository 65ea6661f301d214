#include "app/Services/Desktop/FrontWindowScreen.h"

#include "platform/Desktop/FrontApplication.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <memory>

namespace quillstead {

QScreen *frontWindowScreen(const FrontApplicationWatcher &front)
{
    if (const std::optional<FrontApplication> app = front.current(); app && app->window != 0 && !app->isOwnProcess) {
        // A foreign window only mirrors the native one; deleting it leaves that window alone.
        const std::unique_ptr<QWindow> mirror(QWindow::fromWinId(WId(app->window)));
        if (mirror) {
            const QRect frame = mirror->geometry();
            if (frame.isValid()) {
                if (QScreen *screen = QGuiApplication::screenAt(frame.center()))
                    return screen;
            }
        }
    }
    if (QWindow *active = QGuiApplication::focusWindow())
        if (QScreen *screen = active->screen())
            return screen;
    return QGuiApplication::primaryScreen();
}

} // namespace quillstead
