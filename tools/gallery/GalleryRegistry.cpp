#include "tools/gallery/GalleryRegistry.h"

#include "ui/DesignTokens.h"
#include "ui/Ground.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLayout>
#include <QThread>
#include <QVBoxLayout>

namespace quillstead::gallery {

void GalleryRegistry::add(QString view, QString state, int width, std::function<std::unique_ptr<QWidget>()> make)
{
    m_entries.push_back({std::move(view), std::move(state), width, std::move(make)});
}

std::unique_ptr<QWidget> framed(QWidget *view)
{
    auto frame = std::make_unique<QWidget>();
    setGround(frame.get(), AppColor::paper());
    auto *layout = new QVBoxLayout(frame.get());
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(view);
    layout->addStretch(0);
    return frame;
}

void settle(QWidget &widget, int width)
{
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.resize(width, 10);
    widget.show();
    QElapsedTimer clock;
    clock.start();
    // Fixture loads finish within a few event-loop turns; the limit only guards a view that never settles.
    for (int turn = 0; turn < 20 && clock.elapsed() < 500; ++turn) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents();
        if (widget.layout())
            widget.layout()->activate();
        const int height = widget.hasHeightForWidth() ? widget.heightForWidth(width) : widget.sizeHint().height();
        widget.resize(width, std::max(height, widget.minimumSizeHint().height()));
    }
}

} // namespace quillstead::gallery
