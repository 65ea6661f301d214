/*
 * Lays cards out in rows of equal columns, working from cached measurements. layOut() serves both
 * passes: heightForWidth() runs it without placing anything, and setGeometry() runs it again to
 * place the cards, so the two agree on heights. sizeHint() and minimumSize() come from spanned(),
 * which uses the cards' own hints or minimums and not their heights at a column's width.
 * Measurements are read through sizesOf() and heightOf(), and eventFilter() drops a card's cache
 * when an event makes it stale.
 */
#include "app/Main/Skills/LibraryCardGrid.h"

#include "ui/StaleMeasurements.h"

#include <algorithm>

namespace quillstead {

// At least one column is kept, since layOut() divides by the count: 0 or -2 becomes 1.
LibraryCardGrid::LibraryCardGrid(int columns, int columnSpacing, int rowSpacing)
    : m_columns(std::max(1, columns))
    , m_columnSpacing(columnSpacing)
    , m_rowSpacing(rowSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

LibraryCardGrid::~LibraryCardGrid()
{
    // The grid owns its items, not the widgets in them. The loop ends when takeAt() returns null
    // for the emptied list.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void LibraryCardGrid::addItem(QLayoutItem *item)
{
    watchItemWidget(item, this, true);
    m_cells.append(Cell{item});
    invalidate();
}

QLayoutItem *LibraryCardGrid::itemAt(int index) const
{
    return index >= 0 && index < m_cells.size() ? m_cells.at(index).item : nullptr;
}

QLayoutItem *LibraryCardGrid::takeAt(int index)
{
    if (index < 0 || index >= m_cells.size())
        return nullptr;
    QLayoutItem *item = m_cells.takeAt(index).item;
    watchItemWidget(item, this, false);
    invalidate();
    return item;
}

bool LibraryCardGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (makesMeasurementsStale(event)) {
        for (const Cell &cell : std::as_const(m_cells)) {
            if (cell.item->widget() == watched) {
                cell.sizes.reset();
                cell.heights.clear();
                break;
            }
        }
    }
    return QLayout::eventFilter(watched, event);
}

const std::pair<QSize, QSize> &LibraryCardGrid::sizesOf(const Cell &cell) const
{
    if (!cell.sizes)
        cell.sizes.emplace(cell.item->sizeHint(), cell.item->minimumSize());
    return *cell.sizes;
}

int LibraryCardGrid::heightOf(const Cell &cell, int width) const
{
    // A card whose height does not depend on its width uses its hint's height at every width.
    return cell.heights.at(width, [&] {
        return cell.item->hasHeightForWidth() ? cell.item->heightForWidth(width) : sizesOf(cell).first.height();
    });
}

int LibraryCardGrid::layOut(const QRect &area, bool place) const
{
    // Columns share the width left by the gaps; the rounding goes to no column in particular.
    const int shared = std::max(0, area.width() - (m_columns - 1) * m_columnSpacing);
    // Both column edges are cut from one running total, so no point is lost: an area 1002 wide
    // with 3 columns and gaps of 11 shares 980, the columns are 326, 327 and 327 wide, and they
    // start at 0, 337 and 675.
    const auto left = [&](int column) { return area.left() + column * shared / m_columns + column * m_columnSpacing; };
    const auto width = [&](int column) { return (column + 1) * shared / m_columns - column * shared / m_columns; };
    int y = area.top();
    bool any = false;
    QList<const Cell *> row;
    const auto closeRow = [&] {
        if (row.isEmpty())
            return;
        // The tallest card sets the row's height and every card of the row is given it, so their
        // bottom rows (the buttons) line up; a card that cannot grow keeps its own at the top.
        int rowHeight = 0;
        for (qsizetype column = 0; column < row.size(); ++column)
            rowHeight = std::max(rowHeight, heightOf(*row[column], width(int(column))));
        if (place) {
            for (qsizetype column = 0; column < row.size(); ++column) {
                QLayoutItem *item = row[column]->item;
                const int h = std::min(rowHeight, item->maximumSize().height());
                item->setGeometry(QRect(left(int(column)), y, width(int(column)), h));
            }
        }
        y += rowHeight + m_rowSpacing;
        row.clear();
    };
    for (const Cell &cell : m_cells) {
        if (cell.item->isEmpty())
            continue;
        row.append(&cell);
        any = true;
        if (row.size() == m_columns)
            closeRow();
    }
    closeRow();
    // Each closed row added a gap below itself, and the last one is taken off: rows of 150 and 130
    // with gaps of 14 bring y to 308, and 294 is returned.
    return any ? y - m_rowSpacing - area.top() : 0;
}

QSize LibraryCardGrid::spanned(bool minimum) const
{
    int widest = 0;
    int height = 0;
    int rowHeight = 0;
    int shown = 0;
    for (const Cell &cell : m_cells) {
        if (cell.item->isEmpty())
            continue;
        // A row is closed when the next shown card arrives, not when it fills, so a full last row
        // adds no gap.
        if (shown > 0 && shown % m_columns == 0) {
            height += rowHeight + m_rowSpacing;
            rowHeight = 0;
        }
        const QSize s = minimum ? sizesOf(cell).second : sizesOf(cell).first;
        widest = std::max(widest, s.width());
        rowHeight = std::max(rowHeight, s.height());
        ++shown;
    }
    // Every column counts as wide as the widest card, even when fewer cards than columns are
    // shown: 200 with 3 columns and gaps of 11 gives 622.
    const QSize size
        = shown == 0 ? QSize(0, 0) : QSize(m_columns * widest + (m_columns - 1) * m_columnSpacing, height + rowHeight);
    return size.grownBy(contentsMargins());
}

QSize LibraryCardGrid::sizeHint() const
{
    return spanned(false);
}

QSize LibraryCardGrid::minimumSize() const
{
    return spanned(true);
}

int LibraryCardGrid::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    return layOut(QRect(0, 0, width - margins.left() - margins.right(), 0), false) + margins.top() + margins.bottom();
}

void LibraryCardGrid::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    layOut(contentsRect(), true);
}

} // namespace quillstead
