#pragma once

// The cards of one catch-up group, one under another at full width. Each card's height is kept per
// width until that card changes, so taking out, putting in or moving one card among hundreds
// measures no other card: a box layout asks every card again at each of the widths the scroll
// area's passes use, more than Qt keeps for a widget.

#include "ui/RecentWidths.h"

#include <QLayout>
#include <QList>

namespace quillstead {

class CatchupCardStack final : public QLayout
{
    Q_OBJECT

public:
    explicit CatchupCardStack(int spacing);
    ~CatchupCardStack() override;

    void insertWidget(int index, QWidget *widget);

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override { return int(m_entries.size()); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static constexpr qsizetype keptWidths = 6;
    struct Entry
    {
        QLayoutItem *item = nullptr;
        // The hint the heights were measured under, then the heights by width.
        mutable QSize measuredHint;
        mutable RecentWidths<int> heights{keptWidths};
    };

    int widthFor(const Entry &entry, int width) const;
    int heightOf(const Entry &entry, int width) const;
    QSize summed(QSize (QLayoutItem::*size)() const) const;

    QList<Entry> m_entries;
};

} // namespace quillstead
