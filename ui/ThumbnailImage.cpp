/*
 * Loads a local image through an asynchronous loader and shows a placeholder, the picture or a
 * fallback widget. Showing the widget, a new URL or size, and a screen change all lead to
 * reloadIfKeyChanged(), which calls load() when the key differs from the last one started. load()
 * takes a new generation number and runLoad() carries it through the decoding to finish(), which
 * drops the result if the number has moved on. Size hint and painting then follow from state().
 */
#include "ui/ThumbnailImage.h"

#include "core/Services/Async/Async.h"
#include "core/Services/Images/ThumbnailDecoder.h"
#include "ui/ActivitySpinner.h"
#include "ui/DesignTokens.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace quillstead {

namespace {

// The parameters are values because the coroutine outlives the call that starts it. The QPointer
// turns null if the widget is destroyed during the decoding, and then nothing is delivered. An
// exception from the loader counts as no thumbnail.
QCoro::Task<void> runLoad(QPointer<ThumbnailImage> view, quint64 generation, ThumbnailLoader loader, QString path,
                          int pixels, std::function<void(ThumbnailImage *, quint64, std::optional<Thumbnail>)> deliver)
{
    std::optional<Thumbnail> thumbnail;
    try {
        QCoro::Task<std::optional<Thumbnail>> decode = loader(path, pixels);
        thumbnail = co_await std::move(decode);
    } catch (...) {
        thumbnail.reset();
    }
    if (view)
        deliver(view, generation, std::move(thumbnail));
}

} // namespace

ThumbnailImage::ThumbnailImage(QUrl url, qreal maxDim, std::function<QWidget *()> fallback, ThumbnailLoader loader,
                               qreal cornerRadius, QWidget *parent)
    : QWidget(parent)
    , m_url(std::move(url))
    , m_maxDim(maxDim)
    , m_cornerRadius(cornerRadius)
    , m_fallback(std::move(fallback))
    , m_loader(std::move(loader))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The spinner stays out of the layout, which is kept for the fallback; paintEvent() positions
    // it.
    m_spinner = new ActivitySpinner(10, this);
    m_spinner->hide();
    setAccessibleName(m_url.fileName());
}

ThumbnailImage::State ThumbnailImage::state() const
{
    // A picture outranks the failure flag. Before the first load the state is already loading.
    if (m_thumb)
        return State::shown;
    return m_failed ? State::failed : State::loading;
}

std::optional<QSizeF> ThumbnailImage::pictureSize() const
{
    if (!m_thumb)
        return std::nullopt;
    return ThumbnailDecoder::displaySize(m_thumb->naturalSize, m_maxDim);
}

ThumbnailImage::Key ThumbnailImage::currentKey() const
{
    return {m_url.toLocalFile(), m_maxDim, devicePixelRatioF()};
}

void ThumbnailImage::setUrl(const QUrl &url)
{
    m_url = url;
    setAccessibleName(m_url.fileName());
    reloadIfKeyChanged();
}

void ThumbnailImage::setMaxDim(qreal maxDim)
{
    m_maxDim = maxDim;
    reloadIfKeyChanged();
}

void ThumbnailImage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    reloadIfKeyChanged();
}

void ThumbnailImage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Off screen the running load is abandoned; showing again starts a new one.
    ++m_generation;
    // Without this the key would still match on the next show, and the abandoned load would never
    // be replaced.
    m_loadingKey.reset();
}

bool ThumbnailImage::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ScreenChangeInternal)
        reloadIfKeyChanged();
    return handled;
}

void ThumbnailImage::reloadIfKeyChanged()
{
    // Changes made while hidden are only stored; showEvent() comes back here and picks them up.
    if (!isVisible())
        return;
    // The key stays set after a load ends, so a failed file is not tried again until the key
    // changes or the widget is hidden and shown.
    if (m_loadingKey == currentKey())
        return;
    load();
}

void ThumbnailImage::load()
{
    const Key key = currentKey();
    m_loadingKey = key;
    // Taking a new number makes any load still running stale: if load 3 ends after load 4 began,
    // finish(3) returns at once.
    const quint64 generation = ++m_generation;
    const ThumbnailLoadPlan::Preparation preparation = ThumbnailLoadPlan::prepare(m_loadedPath, key.path);
    if (preparation.clearImage)
        m_thumb.reset();
    if (preparation.clearFailure) {
        m_failed = false;
        showFallback(false);
    }
    m_lastPixels = ThumbnailDecoder::maxPixelSize(key.maxDim, key.scale);
    updateGeometry();
    update();
    m_spinner->setVisible(state() == State::loading);
    Q_EMIT stateChanged();
    // Without a loader the failure is delivered at once, so stateChanged is emitted twice within
    // this call.
    if (!m_loader) {
        finish(generation, std::nullopt);
        return;
    }
    detach(runLoad(QPointer<ThumbnailImage>(this), generation, m_loader, key.path, m_lastPixels,
                   [](ThumbnailImage *view, quint64 loaded, std::optional<Thumbnail> thumbnail) {
                       view->finish(loaded, std::move(thumbnail));
                   }),
           "ThumbnailImage.load");
}

void ThumbnailImage::finish(quint64 generation, std::optional<Thumbnail> thumbnail)
{
    // A result for a key the view has moved on from, or after it left the screen, changes nothing.
    if (generation != m_generation)
        return;
    switch (ThumbnailLoadPlan::outcome(thumbnail.has_value(), m_thumb.has_value())) {
    case ThumbnailLoadPlan::Outcome::show:
        m_thumb = std::move(thumbnail);
        // A matching generation means no other file was asked for since the load began, so m_url
        // still names the decoded one.
        m_loadedPath = m_url.toLocalFile();
        m_failed = false;
        showFallback(false);
        break;
    case ThumbnailLoadPlan::Outcome::fail:
        m_failed = true;
        showFallback(true);
        break;
    // The picture already held stays, along with its path and the failure flag.
    case ThumbnailLoadPlan::Outcome::keepExisting:
        break;
    }
    m_spinner->setVisible(false);
    updateGeometry();
    update();
    Q_EMIT stateChanged();
}

void ThumbnailImage::showFallback(bool shown)
{
    if (m_fallbackWidget) {
        m_fallbackWidget->hide();
        // Deletion waits for the event loop, so the old widget is hidden first; the QPointer
        // clears itself once it is gone.
        m_fallbackWidget->deleteLater();
    }
    if (shown && m_fallback) {
        // Built anew each time the failed state is drawn.
        m_fallbackWidget = m_fallback();
        if (m_fallbackWidget) {
            m_fallbackWidget->setParent(this);
            layout()->addWidget(m_fallbackWidget);
            // setParent() hides a widget, so it has to be shown explicitly.
            m_fallbackWidget->show();
        }
    }
}

QSize ThumbnailImage::sizeHint() const
{
    switch (state()) {
    case State::shown:
        return pictureSize()->toSize();
    case State::failed:
        return m_fallbackWidget ? m_fallbackWidget->sizeHint() : QSize(0, 0);
    case State::loading:
        break;
    }
    const QSizeF placeholder = placeholderSize();
    // Rounding up keeps the placeholder whole: a maxDim of 120 gives 74.4 by 50.4, hence 75 by 51.
    return QSize(int(std::ceil(placeholder.width())), int(std::ceil(placeholder.height())));
}

void ThumbnailImage::paintEvent(QPaintEvent *)
{
    if (state() == State::failed)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF size = m_thumb ? *pictureSize() : placeholderSize();
    // The box is centred in whatever size the layout gave: a 120 px wide picture in a 200 px
    // widget starts at x = 40.
    const QRectF box(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    QPainterPath shape;
    shape.addRoundedRect(box, m_cornerRadius, m_cornerRadius);
    if (!m_thumb) {
        painter.fillPath(shape, AppColor::softer());
        m_spinner->move(int(box.center().x() - m_spinner->width() / 2.0),
                        int(box.center().y() - m_spinner->height() / 2.0));
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.save();
    painter.setClipPath(shape);
    painter.drawImage(box, m_thumb->image);
    // The clip is lifted before the border is drawn, as the pen straddles the shape's edge and its
    // outer half would be cut off.
    painter.restore();
    painter.setPen(QPen(AppColor::hairline(), 1));
    painter.drawPath(shape);
}

} // namespace quillstead
