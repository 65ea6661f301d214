// The floor of the shell benchmark's process figures: a bare QMainWindow of the main window's default
// size, started and shown the way the application starts.

#include "app/Main/MainWindow.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Ondi"));
    window.resize(quillstead::MainWindow::DefaultWidth, quillstead::MainWindow::DefaultHeight);
    window.show();
    return application.exec();
}
