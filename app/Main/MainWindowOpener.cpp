/*
 * Keeps one guarded pointer for each of two windows and brings the registered one forward on
 * request. Registering again replaces the earlier window, and a destroyed window reads as null, so
 * opening it returns false.
 */
#include "app/Main/MainWindowOpener.h"

#include <QPointer>
#include <QWidget>

namespace quillstead {

namespace {

QPointer<QWidget> &mainWindow()
{
    static QPointer<QWidget> window;
    return window;
}

QPointer<QWidget> &diagnosticsWindow()
{
    static QPointer<QWidget> window;
    return window;
}

bool bringForward(QWidget *window)
{
    if (!window)
        return false;
    // Clears only the minimised flag and keeps the others, so a maximised window comes back
    // maximised.
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

} // namespace

void MainWindowOpener::registerMain(QWidget *window)
{
    mainWindow() = window;
}

void MainWindowOpener::registerDiagnostics(QWidget *window)
{
    diagnosticsWindow() = window;
}

bool MainWindowOpener::openMain()
{
    return bringForward(mainWindow());
}

bool MainWindowOpener::openDiagnostics()
{
    return bringForward(diagnosticsWindow());
}

} // namespace quillstead
