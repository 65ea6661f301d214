/*
 * Lays cards out in one column and remembers each card's height per width, so that repeated layout
 * passes need not measure every card again. heightForWidth and setGeometry both go through
 * widthFor and heightOf, which keeps the announced height and the placed cards in agreement. A
 * remembered height is dropped when the event filter sees a relevant event on the card or when its
 * size hint changes. Items that report themselves empty, such as hidden cards, take neither height
 * nor spacing.
 */
#include "app/Main/Catchup/CatchupCardStack.h"

#include "ui/StaleMeasurements.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace quillstead {

CatchupCardStack::CatchupCardStack(int spacing)
{
    setSpacing(spacing);
    setContentsMargins(0, 0, 0, 0);
}

CatchupCardStack::~CatchupCardStack()
{
    // The layout owns its items but not the widgets in them, so the cards themselves are not
    // deleted here. Watching ends first, while the item can still name its widget.
    for (const Entry &entry : std::as_const(m_entries)) {
        watchItemWidget(entry.item, this, false);
        delete entry.item;
    }
}

void CatchupCardStack::insertWidget(int index, QWidget *widget)
{
    addChildWidget(widget);
    auto *item = new QWidgetItemV2(widget);
    watchItemWidget(item, this, true);
    // An index out of range is moved to the nearest end: with three cards, 7 appends and -1
    // inserts at the front.
    m_entries.insert(std::clamp(index, 0, count()), Entry{item});
    invalidate();
}

void CatchupCardStack::addItem(QLayoutItem *item)
{
    watchItemWidget(item, this, true);
    m_entries.append(Entry{item});
    invalidate();
}

QLayoutItem *CatchupCardStack::itemAt(int index) const
{
    return index >= 0 && index < count() ? m_entries.at(index).item : nullptr;
}

QLayoutItem *CatchupCardStack::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    // From here on the caller owns the item and has to delete it.
    QLayoutItem *item = m_entries.takeAt(index).item;
    watchItemWidget(item, this, false);
    invalidate();
    return item;
}

bool CatchupCardStack::eventFilter(QObject *watched, QEvent *event)
{
    if (makesMeasurementsStale(event)) {
        for (const Entry &entry : std::as_const(m_entries)) {
            if (entry.item->widget() == watched) {
                entry.heights.clear();
                break;
            }
        }
    }
    return QLayout::eventFilter(watched, event);
}

int CatchupCardStack::widthFor(const Entry &entry, int width) const
{
    // A card with limits 300 and 500 gets 300 for a width of 240 and 500 for 800. The inner
    // maximum lets the minimum win if the limits cross, because std::clamp needs its lower bound
    // not to exceed the upper.
    return std::clamp(width, entry.item->minimumSize().width(),
                      std::max(entry.item->minimumSize().width(), entry.item->maximumSize().width()));
}

int CatchupCardStack::heightOf(const Entry &entry, int width) const
{
    // A changed hint means the card was resized by other means than its layout.
    const QSize hint = entry.item->sizeHint();
    if (hint != entry.measuredHint) {
        entry.heights.clear();
        entry.measuredHint = hint;
    }
    return entry.heights.at(
        width, [&] { return entry.item->hasHeightForWidth() ? entry.item->heightForWidth(width) : hint.height(); });
}

int CatchupCardStack::heightForWidth(int width) const
{
    int height = 0;
    int shown = 0;
    for (const Entry &entry : m_entries) {
        if (entry.item->isEmpty())
            continue;
        height += heightOf(entry, widthFor(entry, width));
        ++shown;
    }
    // Spacing lies only between shown cards: heights 80, 120 and 60 with spacing 10 give 260 + 20
    // = 280. The lower bound of 0 keeps an empty stack from getting a negative height.
    return height + std::max(0, shown - 1) * spacing();
}

// As a box layout sums them: the heights that count are asked by width.
QSize CatchupCardStack::sizeHint() const
{
    return summed(&QLayoutItem::sizeHint);
}

QSize CatchupCardStack::minimumSize() const
{
    return summed(&QLayoutItem::minimumSize);
}

QSize CatchupCardStack::summed(QSize (QLayoutItem::*size)() const) const
{
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const Entry &entry : m_entries) {
        if (entry.item->isEmpty())
            continue;
        const QSize s = (entry.item->*size)();
        width = std::max(width, s.width());
        height += s.height();
        ++shown;
    }
    return {width, height + std::max(0, shown - 1) * spacing()};
}

Qt::Orientations CatchupCardStack::expandingDirections() const
{
    Qt::Orientations directions;
    for (const Entry &entry : m_entries) {
        if (!entry.item->isEmpty())
            directions |= entry.item->expandingDirections();
    }
    return directions;
}

void CatchupCardStack::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    int y = rect.top();
    for (const Entry &entry : std::as_const(m_entries)) {
        if (entry.item->isEmpty())
            continue;
        const int width = widthFor(entry, rect.width());
        const int height = heightOf(entry, width);
        // Cards start at the left edge and may be narrower than the rectangle, or wider if their
        // minimum demands it. With the heights above and a top of 0, they start at 0, 90 and 220.
        entry.item->setGeometry(QRect(rect.left(), y, width, height));
        y += height + spacing();
    }
}

} // namespace quillstead
