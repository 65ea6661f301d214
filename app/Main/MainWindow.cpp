#include "app/Main/MainWindow.h"

#include <QShowEvent>
#include <QVBoxLayout>

#include <utility>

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

void DiagnosticsWindow::setContentFactory(ContentFactory factory)
{
    m_factory = std::move(factory);
}

void DiagnosticsWindow::setVisible(bool visible)
{
    // Before the window shows, so the content is laid out and shown with it.
    if (visible && m_factory)
        setContent(std::exchange(m_factory, {})(this));
    QWidget::setVisible(visible);
}

void DiagnosticsWindow::setContent(QWidget *content)
{
    m_factory = {};
    auto *column = static_cast<QVBoxLayout *>(layout());
    while (QLayoutItem *item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    column->addWidget(content);
}

} // namespace quillstead
