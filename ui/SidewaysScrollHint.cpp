/*
 * Lays two gradient widgets over the ends of a scroll area and shows each only while the
 * horizontal bar can still move that way. The bar's range and value signals and the area's resize
 * and direction events all lead to place(), which works out geometry, visibility and stacking
 * afresh. The fades are children of the area, not of its viewport, so they stay put while the
 * content scrolls.
 */
#include "ui/SidewaysScrollHint.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace quillstead {

namespace {

// The ground colour, from clear at the row's side to solid at the area's edge.
class EdgeFade final : public QWidget
{
public:
    EdgeFade(QColor ground, bool leading, QWidget *parent)
        : QWidget(parent)
        , m_ground(std::move(ground))
        , m_leading(leading)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The solid end is on the left for the leading fade in left-to-right and for the trailing
        // one in right-to-left.
        const bool towardsLeft = m_leading == (layoutDirection() == Qt::LeftToRight);
        QLinearGradient gradient(towardsLeft ? QPointF(width(), 0) : QPointF(0, 0),
                                 towardsLeft ? QPointF(0, 0) : QPointF(width(), 0));
        QColor clear = m_ground;
        clear.setAlphaF(0);
        gradient.setColorAt(0, clear);
        gradient.setColorAt(1, m_ground);
        painter.fillRect(rect(), gradient);
    }

private:
    QColor m_ground;
    bool m_leading;
};

} // namespace

SidewaysScrollHint::SidewaysScrollHint(QScrollArea &area, QColor ground)
    : QObject(&area)
    , m_area(area)
    , m_leading(new EdgeFade(ground, true, &area))
    , m_trailing(new EdgeFade(ground, false, &area))
{
    QScrollBar *bar = area.horizontalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, &SidewaysScrollHint::place);
    connect(bar, &QScrollBar::valueChanged, this, &SidewaysScrollHint::place);
    area.installEventFilter(this);
    place();
}

bool SidewaysScrollHint::showsLeading() const
{
    // Asks isHidden(), not isVisible(), so the answer holds even while the area itself is off
    // screen.
    return !m_leading->isHidden();
}

bool SidewaysScrollHint::showsTrailing() const
{
    return !m_trailing->isHidden();
}

bool SidewaysScrollHint::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_area && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange))
        place();
    return QObject::eventFilter(watched, event);
}

void SidewaysScrollHint::place()
{
    const QScrollBar *bar = m_area.horizontalScrollBar();
    const QRect inside = m_area.viewport()->geometry();
    // At most a third each, so the two never meet: a viewport 60 wide gets fades of 20, one 300
    // wide gets 24.
    const int width = std::min(fadeWidth, inside.width() / 3);
    const bool rightToLeft = m_area.layoutDirection() == Qt::RightToLeft;
    const QRect left(inside.left(), inside.top(), width, inside.height());
    // QRect::right() is the last column inside, hence the + 1: with columns 0 to 299 and a width
    // of 24, the fade starts at 276.
    const QRect right(inside.right() - width + 1, inside.top(), width, inside.height());
    m_leading->setGeometry(rightToLeft ? right : left);
    m_trailing->setGeometry(rightToLeft ? left : right);
    m_leading->setVisible(bar->value() > bar->minimum());
    m_trailing->setVisible(bar->value() < bar->maximum());
    m_leading->raise();
    m_trailing->raise();
}

} // namespace quillstead
