#pragma once

// A column of rows one under another, `spacing` apart, placed as a vertical box layout would place
// them, of which only the rows near the part of the window that shows the column are widgets: a
// row not built holds an estimated height. A row is built when it comes near the shown part (an
// ancestor that scrolls, moves or resizes counts), when Tab or Backtab leaves a built row towards it,
// or when asked for. A built row stays built, so what was typed in it and the focus are never lost;
// it joins the focus chain after the built row above it.

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace quillstead {

class LazyColumn final : public QWidget
{
    Q_OBJECT

public:
    struct Hooks
    {
        // The widget of row `index`, parented to `parent`.
        std::function<QWidget *(qsizetype index, QWidget *parent)> build;
        // A height for row `index`, not built yet, at `width`; asked after every built row was
        // measured at that width.
        std::function<int(qsizetype index, int width)> estimate;
        // Built row `index` measured `height` at `width`: its owner may keep it for later estimates.
        std::function<void(qsizetype index, int width, int height)> measured;
    };

    // Builds the first rows that fill a screen, and the last row, so that Backtab from below
    // enters the column at its end.
    LazyColumn(qsizetype count, int spacing, Hooks hooks, QWidget *parent = nullptr);

    qsizetype count() const { return qsizetype(m_rows.size()); }
    // Null while the row is not built.
    QWidget *rowAt(qsizetype index) const { return m_rows.at(index); }
    QWidget *ensureBuilt(qsizetype index);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QWidget *build(qsizetype index);
    int measuredHeight(qsizetype index, int width) const;
    // Every row's height at `width`: measured when built, estimated when not; the sum.
    qint64 heightsAt(int width, std::vector<int> *heights) const;
    // The part of the column its ancestors do not clip, in the column's coordinates.
    QRect shownPart() const;
    void buildShown();
    void place();
    void watchAncestors();
    void joinFocusChain(qsizetype index);
    qsizetype rowHolding(const QWidget *widget) const;

    Hooks m_hooks;
    int m_spacing;
    std::vector<QWidget *> m_rows; // children; null where not built
    std::vector<int> m_heights;    // at m_width
    qint64 m_total = 0;
    int m_width = -1;
    // By width other than m_width, the heights asked for since rows last changed: a layout asks
    // at a few widths in turn, and each asks every row not built for an estimate.
    mutable QHash<int, int> m_otherHeights;
    QList<QPointer<QWidget>> m_watched;
    bool m_busy = false;
};

} // namespace quillstead
