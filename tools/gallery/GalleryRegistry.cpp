#include "tools/gallery/GalleryRegistry.h"
#include "platform/Images/ThumbnailStore.h"
#include "tools/gallery/GalleryChecksGeometry.h"

#include "ui/DesignTokens.h"
#include "ui/Ground.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <set>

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

namespace {

// A size change climbs one widget per posted layout request: deliver them until the top has heard.
void deliverLayoutRequests(QWidget &widget)
{
    constexpr int deepestNesting = 16;
    for (int level = 0; level < deepestNesting; ++level) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (widget.layout())
            widget.layout()->activate();
    }
}

void fit(QWidget &widget, int width)
{
    QCoreApplication::sendPostedEvents();
    deliverLayoutRequests(widget);
    const int height = widget.hasHeightForWidth() ? widget.heightForWidth(width) : widget.sizeHint().height();
    widget.resize(width, std::max(height, widget.minimumSizeHint().height()));
    QCoreApplication::sendPostedEvents();
    deliverLayoutRequests(widget);
}

// The scroll areas free to grow whose content runs past their bottom, the one hiding most first.
QScrollArea *tallestScrolled(QWidget &widget, const std::set<QScrollArea *> &stuck)
{
    QScrollArea *tallest = nullptr;
    for (QScrollArea *area : widget.findChildren<QScrollArea *>()) {
        if (!area->isVisible() || stuck.contains(area) || area->maximumHeight() < QWIDGETSIZE_MAX)
            continue;
        if (area->verticalScrollBar()->maximum() > (tallest ? tallest->verticalScrollBar()->maximum() : 0))
            tallest = area;
    }
    return tallest;
}

// Whether a layout between the area and the view's top is given less height than its items need: a
// frame of fixed size that cannot grow with the area then stacks them over each other.
bool overcommitted(const QWidget &area, const QWidget &top)
{
    for (const QWidget *holder = area.parentWidget(); holder; holder = holder->parentWidget()) {
        if (const QLayout *layout = holder->layout(); layout && layout->minimumSize().height() > holder->height())
            return true;
        if (holder == &top)
            break;
    }
    return false;
}

// A view is drawn at its own height: each scroll area that may grow is given the height its content
// scrolls to, so that what the picture leaves out is what the view itself cuts. An area held in a fixed
// frame cannot grow and keeps its height.
void unrollScrollAreas(QWidget &widget, int width)
{
    std::set<QScrollArea *> stuck;
    for (int round = 0; round < 12; ++round) {
        QScrollArea *area = tallestScrolled(widget, stuck);
        if (!area)
            return;
        const int hidden = area->verticalScrollBar()->maximum();
        const int oldMinimum = area->minimumHeight();
        area->setMinimumHeight(area->height() + hidden);
        fit(widget, width);
        // Grown only where all of it now shows: a frame that cannot grow squeezes or cuts the area instead.
        const bool whole = visiblePart(*area, widget, ScrolledAway::hidden) == area->rect();
        if (area->verticalScrollBar()->maximum() > 1 || !whole || overcommitted(*area, widget)) {
            area->setMinimumHeight(oldMinimum);
            fit(widget, width);
            stuck.insert(area);
        }
    }
}

// Fixture loads finish within a few event-loop turns, decodes once the thread pool is idle and their
// result is delivered; the limit only guards a view that never settles.
void letQueuedWorkFinish(QWidget &widget, int width)
{
    QElapsedTimer clock;
    clock.start();
    QThreadPool *pool = QThreadPool::globalInstance();
    const auto working = [pool] { return pool->activeThreadCount() > 0 || ThumbnailStore::shared().isDecoding(); };
    // A turn more after the work ends delivers its result.
    for (int turn = 0; clock.elapsed() < 3000; ++turn) {
        const bool busy = working();
        if (pool->activeThreadCount() > 0)
            pool->waitForDone(20);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        fit(widget, width);
        if (turn >= 19 && !busy && !working())
            break;
    }
}

// An animation still running would be drawn at whatever point the wait ended on. One that ends is
// taken to its end (what it starts on ending gets its turns); whether any was.
bool endAnimations(QWidget &widget)
{
    bool ended = false;
    for (QVariantAnimation *animation : widget.findChildren<QVariantAnimation *>()) {
        if (animation->state() == QAbstractAnimation::Running && animation->loopCount() > 0) {
            animation->setCurrentTime(animation->totalDuration());
            ended = true;
        }
    }
    return ended;
}

// One that goes on is set to one point, so that every run draws the same picture: a repeating one (a
// pulse, a breath, a turning ring) halfway through its cycle, where it shows, one that starts itself
// again at its start. It keeps running (a view may read that as its state); the picture is taken
// before the event loop turns again.
void holdAnimations(QWidget &widget)
{
    for (QVariantAnimation *animation : widget.findChildren<QVariantAnimation *>()) {
        if (animation->state() == QAbstractAnimation::Running)
            animation->setCurrentTime(animation->loopCount() < 0 ? animation->duration() / 2 : 0);
    }
}

} // namespace

void settle(QWidget &widget, int width)
{
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.resize(width, 10);
    widget.show();
    letQueuedWorkFinish(widget, width);
    for (int round = 0; round < 3 && endAnimations(widget); ++round)
        letQueuedWorkFinish(widget, width);
    unrollScrollAreas(widget, width);
    holdAnimations(widget);
}

} // namespace quillstead::gallery
