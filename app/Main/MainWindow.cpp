#include "app/Main/MainWindow.h"

#include "ui/WindowPlacement.h"

#include <QEventLoop>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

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

void MainWindow::showFirstFrame()
{
    QEventLoop frame;
    connect(this, &MainWindow::contentShown, &frame, &QEventLoop::quit);
    QTimer::singleShot(FirstFrameLimitMs, &frame, &QEventLoop::quit);
    show();
    if (m_firstFrame == FirstFrame::waiting)
        frame.exec(QEventLoop::ExcludeUserInputEvents);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (event->spontaneous())
        return;
    switch (m_firstFrame) {
    case FirstFrame::drawn:
        Q_EMIT contentShown();
        return;
    case FirstFrame::waiting:
        return;
    case FirstFrame::notShown:
        // The show event comes before the window is even mapped: what is started from it would
        // delay the first frame.
        m_firstFrame = FirstFrame::waiting;
        if (QWindow *native = windowHandle())
            native->installEventFilter(this);
        QTimer::singleShot(FirstFrameLimitMs, this, &MainWindow::firstFrameShown);
        return;
    }
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The window paints its first frame while handling its first exposure; queued, this runs after.
    if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed())
        QMetaObject::invokeMethod(this, &MainWindow::firstFrameShown, Qt::QueuedConnection);
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::firstFrameShown()
{
    if (m_firstFrame != FirstFrame::waiting)
        return;
    m_firstFrame = FirstFrame::drawn;
    if (QWindow *native = windowHandle())
        native->removeEventFilter(this);
    if (isVisible())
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

void DiagnosticsWindow::setPlacementAnchor(QWidget *anchor)
{
    m_anchor = anchor;
}

void DiagnosticsWindow::setVisible(bool visible)
{
    // Before the window shows, so the content is laid out and shown with it.
    if (visible && m_factory)
        setContent(std::exchange(m_factory, {})(this));
    const bool opening = visible && !isVisible();
    if (opening)
        placeOverAnchor();
    QWidget::setVisible(visible);
    // The first showing is when the frame's size becomes known: placed again with it.
    if (opening && frameGeometry().size() != size())
        placeOverAnchor();
}

void DiagnosticsWindow::placeOverAnchor()
{
    QScreen *screen = m_anchor ? m_anchor->screen() : this->screen();
    if (!screen)
        return;
    if (!testAttribute(Qt::WA_Resized))
        resize(sizeHint().expandedTo(minimumSize()));
    // The frame the window manager adds is known once the window has been shown before.
    const QSize decoration = frameGeometry().size() - size();
    const QRect anchor = m_anchor && m_anchor->isVisible() ? m_anchor->frameGeometry() : QRect();
    const QRect frame = WindowPlacement::centredWithin(anchor, size() + decoration, screen->availableGeometry());
    setScreen(screen);
    resize(frame.size() - decoration);
    move(frame.topLeft()); // a window's position is its frame's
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
