/*
 * Draws the focus ring as a child widget of the focused control's window, laid over the control.
 * An application-wide event filter keeps m_keyboard, which says whether the ring may show, and
 * watches the focused control and its ancestors for changes that move it. A focus change or a new
 * parent goes through follow, which rebuilds the watched chain; the rest goes straight to place,
 * which hides the ring or fits it again.
 */
#include "ui/FocusIndicator.h"

#include "ui/DecorativeAccessible.h"
#include "ui/DesignTokens.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace quillstead {

namespace {

constexpr char drawsOwnFocusProperty[] = "drawsOwnFocus";

// The ring's band, from the control's edge out: a halo, the ring, a halo again.
constexpr qreal haloWidth = FocusIndicator::outset;
// Centred on the halo's 4 pixels, it leaves 1 pixel of halo on each side.
constexpr qreal ringWidth = 2;

class FocusRingWidget final : public QWidget
{
public:
    explicit FocusRingWidget(QWidget *window)
        : QWidget(window)
    {
        setObjectName(QStringLiteral("focusIndicatorRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        // The ring says nothing a screen reader has not said with the focus itself.
        DecorativeAccessible::mark(this);
    }

    void aim(const QRectF &band, qreal radius)
    {
        m_band = band;
        m_radius = radius;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so the path runs 2 pixels inside the band and the halo
        // fills just the 4 pixels around the control. The corner grows by the same 2, from 8 to 10
        // by default, to stay parallel to the control's.
        const QRectF middle = m_band.adjusted(haloWidth / 2, haloWidth / 2, -haloWidth / 2, -haloWidth / 2);
        const qreal radius = m_radius + haloWidth / 2;
        painter.setPen(QPen(AppColor::focusHalo(), haloWidth));
        painter.drawRoundedRect(middle, radius, radius);
        painter.setPen(QPen(AppColor::focusRing(), ringWidth));
        painter.drawRoundedRect(middle, radius, radius);
    }

private:
    QRectF m_band;
    qreal m_radius = FocusIndicator::defaultRadius;
};

bool isNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

// A scroll area's viewport hides what lies past its edge; other parents draw their children whole.
bool cutsItsChildren(const QWidget &widget)
{
    const auto *area = qobject_cast<const QAbstractScrollArea *>(widget.parentWidget());
    return area && area->viewport() == &widget;
}

} // namespace

FocusIndicator::FocusIndicator(QApplication &app)
    : QObject()
{
    app.installEventFilter(this);
    connect(&app, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { follow(now); });
    // A control that already holds the focus sends no focusChanged, so it is taken up here.
    follow(QApplication::focusWidget());
}

FocusIndicator::~FocusIndicator()
{
    watchChain(false);
    // The ring is a child of some window, not of this object; m_ring is already null if that
    // window was destroyed first.
    delete m_ring;
}

QWidget *FocusIndicator::ring() const
{
    return m_ring;
}

void FocusIndicator::setRadius(QWidget &widget, qreal radius)
{
    // place reads the property when it runs, so a radius set on a control already focused shows at
    // the next placement.
    widget.setProperty(radiusProperty, radius);
}

void FocusIndicator::markDrawsOwnFocus(QWidget &widget)
{
    widget.setProperty(drawsOwnFocusProperty, true);
}

bool FocusIndicator::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (!m_keyboard && isNavigationKey(static_cast<QKeyEvent *>(event)->key())) {
            m_keyboard = true;
            place();
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
        if (m_keyboard) {
            m_keyboard = false;
            place();
        }
        break;
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Only the flag is set: Qt emits focusChanged after this event, and follow then places the
        // ring. Other reasons leave the flag as it was.
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
            m_keyboard = true;
        break;
    }
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
        // An ancestor's move shifts the control in the window without any event to the control
        // itself, so the whole chain counts.
        if (watched != m_ring && m_chain.contains(qobject_cast<QWidget *>(watched))) {
            if (event->type() == QEvent::ParentChange)
                follow(m_focused);
            else
                place();
        }
        break;
    default:
        break;
    }
    // The filter only observes; false lets the event go on to its target.
    return false;
}

void FocusIndicator::follow(QWidget *focused)
{
    watchChain(false);
    m_focused = focused;
    watchChain(true);
    place();
}

void FocusIndicator::watchChain(bool on)
{
    if (!on) {
        m_chain.clear();
        return;
    }
    for (QWidget *widget = m_focused; widget; widget = widget->isWindow() ? nullptr : widget->parentWidget())
        m_chain.append(widget);
}

void FocusIndicator::place()
{
    QWidget *focused = m_focused;
    const bool drawn = m_keyboard && focused && !focused->isWindow() && focused->isVisible()
        && !focused->property(drawsOwnFocusProperty).toBool();
    if (!drawn) {
        if (m_ring)
            m_ring->hide();
        return;
    }
    QWidget *window = focused->window();
    QRect clip = window->rect();
    // Every viewport on the way up narrows the clip, so nested scroll areas cut the ring too.
    for (QWidget *widget = focused->parentWidget(); widget && widget != window; widget = widget->parentWidget()) {
        if (cutsItsChildren(*widget))
            clip &= QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
    }
    // In window coordinates: a control at 20, 10 sized 100 by 30 gets a band at 16, 6 sized 108 by
    // 38.
    const QRect band
        = QRect(focused->mapTo(window, QPoint(0, 0)), focused->size()).adjusted(-outset, -outset, outset, outset);
    const QRect shown = band & clip;
    if (shown.isEmpty()) {
        if (m_ring)
            m_ring->hide();
        return;
    }
    // Made on first need, and again if its window took it along when destroyed. Moving it to
    // another window hides it until the show() below.
    if (!m_ring)
        m_ring = new FocusRingWidget(window);
    else if (m_ring->parentWidget() != window)
        m_ring->setParent(window);
    const QVariant asked = focused->property(radiusProperty);
    const qreal radius = !asked.isValid() ? defaultRadius
        : asked.toReal() < 0              ? focused->height() / 2.0
                                          : asked.toReal();
    m_ring->setGeometry(shown);
    // The band goes in the ring widget's own coordinates. If a viewport cuts 10 pixels off the
    // left, it starts at -10, so that side is cut away instead of closing at the viewport's edge.
    static_cast<FocusRingWidget *>(m_ring.data())->aim(QRectF(band.translated(-shown.topLeft())), radius);
    m_ring->raise();
    m_ring->show();
}

} // namespace quillstead
