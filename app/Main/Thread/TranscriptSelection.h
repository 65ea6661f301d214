#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QTimer>

#include <optional>
#include <utility>

class QClipboard;

namespace quillstead {

class SelfSizingTextView;

// One selection across every text view of the conversation pane, in reading order. Positions are
// compared in the root's coordinates (the scroll area's content, else the top-level widget). While
// a selection exists an application event filter clears it on any click without Shift; dragging
// outside the scroll area's viewport scrolls it on a timer. Main thread.
class TranscriptSelectionController : public QObject
{
    Q_OBJECT
public:
    using Range = std::pair<int, int>; // start, length in UTF-16 units

    static TranscriptSelectionController &shared();

    void clear();
    void beginDrag(SelfSizingTextView *view, const QPointF &point);
    void continueDrag(const QPointF &docPoint);
    void endDrag(SelfSizingTextView *focusing);
    void selectAll(SelfSizingTextView *from);
    // Selects characters of one view only (a double click on a word).
    void selectWithin(SelfSizingTextView *view, Range range);

    // Pieces joined by a tab when side by side, a line feed when at most 6 points apart, else two.
    QString selectedText() const;
    // Leaves the clipboard alone when nothing is selected.
    void copySelection(QClipboard *clipboard) const;

    bool isParticipant(const SelfSizingTextView *view) const;
    // A participant of a selection with at least one non-empty range.
    bool takesPartInSelection(const SelfSizingTextView *view) const;
    Range rangeOf(const SelfSizingTextView *view) const;
    bool hasSelection() const;
    QWidget *root() const { return m_root; }
    QPointF toDocument(const QWidget *from, const QPointF &point) const;

    // Called by a text view while its drag runs with the pointer at a point of the root.
    void dragMovedTo(const QPointF &docPoint);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TranscriptSelectionController() = default;

    static QWidget *rootView(SelfSizingTextView *view);
    void adopt(QWidget *root);
    // Clears and adopts the view's root; false when it has none.
    bool restartAt(SelfSizingTextView *view);
    // restartAt, then the view's place among the participants; none (and cleared) when it takes no part.
    std::optional<int> restartAsParticipant(SelfSizingTextView *view);
    QRectF documentRect(const SelfSizingTextView *view) const;
    std::pair<int, int> focusEndpoint(const QPointF &docPoint) const;
    void setRange(Range range, int index);
    void installClickFilter();
    void autoscroll();

    QList<QPointer<SelfSizingTextView>> m_participants;
    QList<Range> m_ranges;
    QPointer<QWidget> m_root;
    std::optional<std::pair<int, int>> m_anchor; // participant, character
    bool m_filterInstalled = false;
    QTimer m_autoscroll;
    QPointF m_lastDragPoint;
};

} // namespace quillstead
