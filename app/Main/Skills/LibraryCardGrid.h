#pragma once

// The cards of one library section, in rows of a fixed number of equal columns, in the order they
// were added. A hidden card takes no cell and counts in no size, so a query shows its matches
// without holes by showing and hiding cards alone: nothing is taken out of the grid or put back.
// A card's sizes are kept until it lays itself out anew or its look changes: a card that is shown
// again has lost what Qt kept for it, and its own layout keeps the height of one width only, while
// a pass asks it at its hint's width and at its column's.

#include "ui/RecentWidths.h"

#include <QLayout>
#include <QList>

#include <optional>

namespace quillstead {

class LibraryCardGrid final : public QLayout
{
public:
    LibraryCardGrid(int columns, int columnSpacing, int rowSpacing);
    ~LibraryCardGrid() override;

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override { return int(m_cells.size()); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Cell
    {
        QLayoutItem *item = nullptr;
        // The hint and the minimum, then heights by width.
        mutable std::optional<std::pair<QSize, QSize>> sizes;
        mutable RecentWidths<int> heights{4};
    };

    const std::pair<QSize, QSize> &sizesOf(const Cell &cell) const;
    int heightOf(const Cell &cell, int width) const;
    // Lays the shown cards out in `area` (placing them when asked) and returns the rows' height.
    int layOut(const QRect &area, bool place) const;
    // The widest of the shown cards' hints (or minimums) times the columns, and the rows' tallest summed.
    QSize spanned(bool minimum) const;

    QList<Cell> m_cells;
    int m_columns;
    int m_columnSpacing;
    int m_rowSpacing;
};

} // namespace quillstead
