#include "app/Main/MainWindow.h"

#include <QLabel>

namespace quillstead {

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Quillstead"));
    setMinimumSize(MinimumWidth, MinimumHeight);
    resize(DefaultWidth, DefaultHeight);

    auto *placeholder = new QLabel(this); // parent: this
    placeholder->setObjectName(QStringLiteral("mainPlaceholder"));
    placeholder->setAlignment(Qt::AlignCenter);
    setCentralWidget(placeholder);
}

} // namespace quillstead
