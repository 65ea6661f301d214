#include "app/Main/MainWindow.h"

#include <QShowEvent>
#include <QVBoxLayout>

namespace quillstead {

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Ondi"));
    setMinimumSize(MinimumWidth, MinimumHeight);
    resize(DefaultWidth, DefaultHeight);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        Q_EMIT contentShown();
}

DiagnosticsWindow::DiagnosticsWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("diagnosticsWindow"));
    setWindowTitle(QStringLiteral("Diagnostics"));
    setMinimumSize(MinimumWidth, MinimumHeight);
    new QVBoxLayout(this); // parent: this
}

void DiagnosticsWindow::setContent(QWidget *content)
{
    auto *column = static_cast<QVBoxLayout *>(layout());
    while (QLayoutItem *item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    column->addWidget(content);
}

} // namespace quillstead
