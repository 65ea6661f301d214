/*
 * Shows remote frames beneath an input surface that has the remote viewport's proportions.
 * setViewport() and resizes compute the shown rectangle and store it as the surface's geometry,
 * which painting reads back, so picture, border and input area stay aligned. setFrame() and
 * setInputFocused() change what is painted inside that rectangle without moving it.
 */
#include "app/Main/Thread/HandoffLiveView.h"

#include "app/Main/Thread/BrowserHandoffCardRules.h"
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

namespace quillstead {

namespace {

constexpr qreal cornerRadius = 8;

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
    // Without this flag in the policy, a parent layout would not ask heightForWidth() and the view
    // would lose its proportions.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMinimumWidth(120);

    auto *column = new QVBoxLayout(m_connecting);
    column->setSpacing(6);
    column->addStretch();
    column->addWidget(new ActivitySpinner(14, m_connecting), 0, Qt::AlignHCenter); // parent: the placeholder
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
    // The lower bound of 1 keeps a zero height from dividing by zero.
    return double(m_viewportWidth) / double(std::max(m_viewportHeight, 1));
}

int HandoffLiveView::heightForWidth(int width) const
{
    // For a 1280 by 800 viewport the ratio is 1.6, so a width of 480 gives a height of 300.
    return std::max(1, int(std::lround(width / aspectRatio())));
}

QSize HandoffLiveView::sizeHint() const
{
    return QSize(480, heightForWidth(480));
}

void HandoffLiveView::setFrame(const QImage &frame)
{
    m_frame = frame;
    // A null frame brings the placeholder back, so passing one returns the view to its connecting
    // state.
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
    // updateGeometry() tells the layout that the hints changed, but no resize event follows if the
    // widget keeps its size. The direct call refits the children at once; null is fine because the
    // handler ignores its argument.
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
    // Centres the area in the widget. At a ratio of 1.6, a widget of 480 by 400 gets an area of
    // 480 by 300, with 50 left free above and below.
    const QRect shown(QPoint(int((width() - area.width()) / 2), int((height() - area.height()) / 2)), area.toSize());
    m_surface->setGeometry(shown);
    m_connecting->setGeometry(shown);
}

void HandoffLiveView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shown = m_surface->geometry();
    QPainterPath clip;
    clip.addRoundedRect(shown, cornerRadius, cornerRadius);
    painter.setClipPath(clip);
    QColor ground(Qt::black);
    ground.setAlphaF(0.85);
    painter.fillRect(shown, ground);
    if (!m_frame.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The frame keeps its own proportions, so one that differs from the viewport leaves bands
        // of the dark ground visible.
        const QSizeF fitted = QSizeF(m_frame.size()).scaled(shown.size(), Qt::KeepAspectRatio);
        const QRectF target(shown.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        painter.drawImage(target, m_frame);
    }
    // The border is drawn unclipped, as the clip would cut into its antialiased outer edge at the
    // corners.
    painter.setClipping(false);
    QColor edge = m_focused ? AppColor::accentBright() : QColor(255, 255, 255, 20);
    const qreal line = m_focused ? 2 : 1;
    painter.setPen(QPen(edge, line));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so moving the path in by half the line width keeps the whole
    // stroke inside the area: 1 for the focused border, 0.5 otherwise.
    painter.drawRoundedRect(shown.adjusted(line / 2, line / 2, -line / 2, -line / 2), cornerRadius, cornerRadius);
}

} // namespace quillstead
