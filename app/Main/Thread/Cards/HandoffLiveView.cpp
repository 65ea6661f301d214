#include "app/Main/Thread/Cards/HandoffLiveView.h"

#include "app/Main/Thread/Cards/BrowserHandoffCardRules.h"
#include "core/Actions/Plugins/BrowserHandoffPlan.h"
#include "ui/ActivitySpinner.h"
#include "ui/DesignTokens.h"
#include "ui/TextLabel.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace quillstead {

namespace {

constexpr qreal cornerRadius = 8;

// The device's scale where it puts the point on a whole device pixel, with no turn or shear; none
// where it does not.
std::optional<qreal> deviceScaleAt(const QTransform &device, QPoint point)
{
    const qreal scale = device.m11();
    const QPointF mapped = device.map(QPointF(point));
    if (device.type() > QTransform::TxScale || device.m22() != scale || !(scale > 0)
        || mapped.x() != std::round(mapped.x()) || mapped.y() != std::round(mapped.y()))
        return std::nullopt;
    return scale;
}

// Where the ground must be laid under an opaque frame drawn at `target`: everywhere but the device
// pixels the frame covers whole away from the rounded corners, since it hides the ground there.
// Disjoint, so no pixel is blended twice; the whole area where that cannot be told.
QList<QRectF> groundParts(const QRectF &shown, const std::optional<QRectF> &target, std::optional<qreal> scale)
{
    if (!target || !scale)
        return {shown};
    // The shown area starts on a device pixel, so whole device steps from it land on pixels too.
    const auto onPixel = [&](qreal value, qreal from, bool up) {
        const qreal pixels = (value - from) * *scale;
        return from + (up ? std::ceil(pixels) : std::floor(pixels)) / *scale;
    };
    const QRectF inner
        = QRectF(QPointF(onPixel(target->left(), shown.left(), true), onPixel(target->top(), shown.top(), true)),
                 QPointF(onPixel(target->right(), shown.left(), false), onPixel(target->bottom(), shown.top(), false)))
        & shown;
    const qreal corner = std::ceil(cornerRadius * *scale + 1) / *scale;
    if (inner.isEmpty() || shown.width() < 2 * corner || shown.height() < 2 * corner)
        return {shown};
    QList<QRectF> parts{
        QRectF(shown.left(), shown.top(), shown.width(), inner.top() - shown.top()),
        QRectF(shown.left(), inner.bottom(), shown.width(), shown.bottom() - inner.bottom()),
        QRectF(shown.left(), inner.top(), inner.left() - shown.left(), inner.height()),
        QRectF(inner.right(), inner.top(), shown.right() - inner.right(), inner.height()),
    };
    // The corners' squares, where the clip smooths the frame's edge, as far as they reach inside.
    for (const QPointF &at :
         {shown.topLeft(), QPointF(shown.right() - corner, shown.top()), QPointF(shown.left(), shown.bottom() - corner),
          QPointF(shown.right() - corner, shown.bottom() - corner)})
        parts.append(QRectF(at, QSizeF(corner, corner)) & inner);
    parts.removeIf([](const QRectF &part) { return part.isEmpty(); });
    return parts;
}

} // namespace

HandoffLiveView::HandoffLiveView(HandoffInputSurface::Handlers handlers, bool autoFocus, int resignToken,
                                 QWidget *parent)
    : QWidget(parent)
    , m_viewportWidth(BrowserHandoffPlan::viewportWidth)
    , m_viewportHeight(BrowserHandoffPlan::viewportHeight)
    , m_connecting(new QWidget(this)) // parent: this
{
    setObjectName(QStringLiteral("handoffLiveView"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMinimumWidth(120);

    auto *column = new QVBoxLayout(m_connecting);
    column->setSpacing(6);
    column->addStretch();
    column->addWidget(new ActivitySpinner(14, m_connecting, ActivitySpinner::Ground::dark), 0,
                      Qt::AlignHCenter); // parent: the placeholder
    QColor soft(Qt::white);
    soft.setAlphaF(0.7);
    column->addWidget(textLabel(BrowserHandoffCardRules::connectingText, AppFont::geist(12), soft,
                                QStringLiteral("connectingText"), m_connecting),
                      0, Qt::AlignHCenter);
    column->addStretch();

    // Last, so it lies over the placeholder and takes every click.
    m_surface = new HandoffInputSurface(std::move(handlers), autoFocus, resignToken, this); // parent: this
}

double HandoffLiveView::aspectRatio() const
{
    return double(m_viewportWidth) / double(std::max(m_viewportHeight, 1));
}

int HandoffLiveView::heightForWidth(int width) const
{
    return std::max(1, int(std::lround(width / aspectRatio())));
}

QSize HandoffLiveView::sizeHint() const
{
    return QSize(480, heightForWidth(480));
}

void HandoffLiveView::setFrame(const QImage &frame)
{
    m_frame = frame;
    m_connecting->setVisible(m_frame.isNull());
    update();
}

void HandoffLiveView::setViewport(int width, int height)
{
    if (width == m_viewportWidth && height == m_viewportHeight)
        return;
    m_viewportWidth = width;
    m_viewportHeight = height;
    updateGeometry();
    resizeEvent(nullptr);
}

void HandoffLiveView::setInputFocused(bool focused)
{
    if (m_focused == focused)
        return;
    m_focused = focused;
    update();
}

void HandoffLiveView::resizeEvent(QResizeEvent *)
{
    // The shown area keeps the viewport's proportions inside whatever height the layout gave, so
    // the surface maps linearly onto the remote viewport.
    const QSizeF area = QSizeF(aspectRatio(), 1).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QRect shown(QPoint(int((width() - area.width()) / 2), int((height() - area.height()) / 2)), area.toSize());
    m_surface->setGeometry(shown);
    m_connecting->setGeometry(shown);
}

void HandoffLiveView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shown = m_surface->geometry();
    const std::optional<qreal> scale = deviceScaleAt(painter.deviceTransform(), m_surface->geometry().topLeft());
    QPainterPath clip;
    clip.addRoundedRect(shown, cornerRadius, cornerRadius);
    painter.setClipPath(clip);
    std::optional<QRectF> target;
    if (!m_frame.isNull()) {
        const QSizeF fitted = QSizeF(m_frame.size()).scaled(shown.size(), Qt::KeepAspectRatio);
        target = QRectF(shown.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    }
    QColor ground(Qt::black);
    ground.setAlphaF(0.85);
    for (const QRectF &part : groundParts(shown, m_frame.hasAlphaChannel() ? std::nullopt : target, scale))
        painter.fillRect(part, ground);
    if (target) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(*target, m_frame);
    }
    painter.setClipping(false);
    paintEdge(painter, m_surface->geometry(), scale);
}

// Stroked straight onto the view, the thin anti-aliased border cost more than the rest of the paint
// (every pixel of it blended on its own). From the image only the bands along the sides that hold
// it are blended, onto the same device pixels, so it looks the same. Where the shown area does not
// start on a device pixel the image would land elsewhere: there it is stroked as before.
void HandoffLiveView::paintEdge(QPainter &painter, const QRect &shown, std::optional<qreal> scale)
{
    const QColor colour = m_focused ? AppColor::accentBright() : QColor(255, 255, 255, 20);
    const qreal line = m_focused ? 2 : 1;
    const auto stroke = [&](QPainter &onto, const QRectF &area) {
        onto.setRenderHint(QPainter::Antialiasing);
        onto.setPen(QPen(colour, line));
        onto.setBrush(Qt::NoBrush);
        onto.drawRoundedRect(area.adjusted(line / 2, line / 2, -line / 2, -line / 2), cornerRadius, cornerRadius);
    };
    if (!scale || shown.isEmpty()) {
        stroke(painter, shown);
        return;
    }
    if (m_edge.size != shown.size() || m_edge.colour != colour.rgba() || m_edge.line != line
        || m_edge.scale != *scale) {
        QImage image((QSizeF(shown.size()) * *scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(*scale);
        image.fill(Qt::transparent);
        QPainter onto(&image);
        stroke(onto, QRectF(QPointF(0, 0), QSizeF(shown.size())));
        onto.end();
        m_edge = Edge{std::move(image), shown.size(), colour.rgba(), line, *scale};
    }
    // The corners' arcs lie within the radius and the line of the top and bottom; the straight
    // sides within the line (and a pixel of smoothing) of the left and right.
    const int rows = std::min(int(std::ceil((cornerRadius + line + 1) * *scale)), m_edge.image.height() / 2);
    const int columns = std::min(int(std::ceil((line + 1) * *scale)), m_edge.image.width() / 2);
    const int width = m_edge.image.width();
    const int height = m_edge.image.height();
    const QRect bands[]
        = {QRect(0, 0, width, rows), QRect(0, height - rows, width, rows), QRect(0, rows, columns, height - 2 * rows),
           QRect(width - columns, rows, columns, height - 2 * rows)};
    for (const QRect &band : bands) {
        // An empty source would mean the whole image to drawImage.
        if (!band.isEmpty())
            painter.drawImage(
                QRectF(QPointF(shown.topLeft()) + QPointF(band.topLeft()) / *scale, QSizeF(band.size()) / *scale),
                m_edge.image, band);
    }
}

} // namespace quillstead
