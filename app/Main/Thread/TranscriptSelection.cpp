/*
 * Keeps one text selection that can span many text views under a common root widget. Starting a
 * selection clears the old one, finds the root, and lists its visible, enabled text views in
 * reading order; from then on a selection is an anchor plus one range per listed view. A drag runs
 * beginDrag, then continueDrag or dragMovedTo for each move, then endDrag, while a timer keeps
 * scrolling and extending it. Completed selections install an application-wide event filter that
 * clears them on a later press, and clear() takes down all of this state together.
 */
#include "app/Main/Thread/TranscriptSelection.h"

#include "app/Main/Thread/SelfSizingTextView.h"

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace quillstead {

namespace {

// The search starts at the parent, so a widget that is itself a scroll area is not returned for
// itself. A null widget gives null.
QScrollArea *enclosingScrollArea(const QWidget *widget)
{
    for (QWidget *at = widget ? widget->parentWidget() : nullptr; at; at = at->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(at))
            return area;
    }
    return nullptr;
}

constexpr int autoscrollIntervalMs = 50;
// With a tick every 50 ms, the cap of 40 limits scrolling to about 800 units a second.
constexpr qreal maxAutoscrollStep = 40;

} // namespace

TranscriptSelectionController &TranscriptSelectionController::shared()
{
    static TranscriptSelectionController *controller = [] {
        auto *made = new TranscriptSelectionController; // lives as long as the process
        made->m_autoscroll.setInterval(autoscrollIntervalMs);
        QObject::connect(&made->m_autoscroll, &QTimer::timeout, made, [made] { made->autoscroll(); });
        return made;
    }();
    return *controller;
}

// The scroll area's content is taken only if the view really sits in it; otherwise the view's
// window serves. A view that is its own window has no root, and no selection can start from it.
QWidget *TranscriptSelectionController::rootView(SelfSizingTextView *view)
{
    if (QScrollArea *area = enclosingScrollArea(view);
        area && area->widget() && (area->widget() == view || area->widget()->isAncestorOf(view)))
        return area->widget();
    QWidget *top = view->window();
    return top == view ? nullptr : top;
}

QPointF TranscriptSelectionController::toDocument(const QWidget *from, const QPointF &point) const
{
    if (!m_root || !from)
        return point;
    return from->mapTo(m_root.data(), point);
}

QRectF TranscriptSelectionController::documentRect(const SelfSizingTextView *view) const
{
    if (!m_root || !view)
        return {};
    return QRectF(view->mapTo(m_root.data(), QPointF(0, 0)), QSizeF(view->size()));
}

// Rebuilds the participant list for a new root. m_root has to be set first, because the sort
// compares rectangles that documentRect maps through it.
void TranscriptSelectionController::adopt(QWidget *root)
{
    m_root = root;
    QList<SelfSizingTextView *> found;
    for (SelfSizingTextView *view : root->findChildren<SelfSizingTextView *>()) {
        if (view->isVisibleTo(root) && view->isEnabled())
            found.append(view);
    }
    std::stable_sort(found.begin(), found.end(), [this](const SelfSizingTextView *a, const SelfSizingTextView *b) {
        const QRectF ra = documentRect(a);
        const QRectF rb = documentRect(b);
        // Tops within half a unit count as one row, which is then read left to right. Views at
        // (200, 100) and (0, 100) come out with the one at x = 0 first; one at y = 101 follows
        // both.
        if (std::abs(ra.top() - rb.top()) > 0.5)
            return ra.top() < rb.top();
        return ra.left() < rb.left();
    });
    m_participants.clear();
    for (SelfSizingTextView *view : found)
        m_participants.append(view);
    // m_ranges runs parallel to m_participants: index i in one belongs to index i in the other, so
    // both are filled and emptied together.
    m_ranges = QList<Range>(m_participants.size(), Range{0, 0});
}

bool TranscriptSelectionController::restartAt(SelfSizingTextView *view)
{
    clear();
    QWidget *root = rootView(view);
    if (!root)
        return false;
    adopt(root);
    return true;
}

std::optional<int> TranscriptSelectionController::restartAsParticipant(SelfSizingTextView *view)
{
    if (!restartAt(view))
        return std::nullopt;
    const int index = int(m_participants.indexOf(view));
    // adopt() leaves out hidden and disabled views, so the view that asked may not be in the list.
    // The half-made state is then dropped again.
    if (index < 0) {
        clear();
        return std::nullopt;
    }
    return index;
}

// Sets only the anchor. All ranges are still empty, so a press without a following move leaves
// nothing selected.
void TranscriptSelectionController::beginDrag(SelfSizingTextView *view, const QPointF &point)
{
    if (const std::optional<int> index = restartAsParticipant(view))
        m_anchor = std::make_pair(*index, view->characterAt(point));
}

// Turns a point in root coordinates into a participant and a character. Among the views whose
// vertical span contains the point, the horizontally nearest wins, and a tie keeps the earlier
// one. In a vertical gap it is the text end of the last listed view that ends above the point:
// with views at 0–20 and 30–50, y = 25 gives the end of the first. A point above them all gives
// {0, 0}.
std::pair<int, int> TranscriptSelectionController::focusEndpoint(const QPointF &p) const
{
    int pick = -1;
    qreal best = 0;
    for (int i = 0; i < m_participants.size(); ++i) {
        const QRectF rect = documentRect(m_participants[i]);
        if (!m_participants[i] || p.y() < rect.top() || p.y() > rect.bottom())
            continue;
        const qreal distance = p.x() < rect.left() ? rect.left() - p.x()
            : p.x() > rect.right()                 ? p.x() - rect.right()
                                                   : 0;
        if (pick < 0 || distance < best) {
            pick = i;
            best = distance;
        }
    }
    if (pick >= 0) {
        SelfSizingTextView *view = m_participants[pick];
        return {pick, view->characterAt(view->mapFrom(m_root.data(), p))};
    }
    for (int i = int(m_participants.size()) - 1; i >= 0; --i) {
        if (m_participants[i] && documentRect(m_participants[i]).bottom() <= p.y())
            return {i, m_participants[i]->textLength()};
    }
    return {0, 0};
}

// Recomputes every range from the anchor and the current focus, so a drag that shrinks or reverses
// also deselects what it left. It does nothing once the root has gone or before an anchor exists.
void TranscriptSelectionController::continueDrag(const QPointF &docPoint)
{
    if (!m_root || !m_anchor || m_participants.isEmpty())
        return;
    const auto focus = focusEndpoint(docPoint);
    std::pair<int, int> start = *m_anchor;
    std::pair<int, int> end = focus;
    // Puts the two ends in reading order. Anchor {1, 4} with focus {0, 2} is swapped to run from
    // {0, 2} to {1, 4}; inside one view, anchor 7 and focus 3 become 3 to 7, stored as start 3,
    // length 4.
    if (focus.first < m_anchor->first) {
        std::swap(start, end);
    } else if (focus.first == m_anchor->first) {
        start.second = std::min(m_anchor->second, focus.second);
        end.second = std::max(m_anchor->second, focus.second);
    }
    for (int i = 0; i < m_participants.size(); ++i) {
        // A view deleted during the drag counts as length 0. Both ends are cut to the current
        // length, so an anchor taken before the text got shorter cannot reach past its end.
        const int length = m_participants[i] ? m_participants[i]->textLength() : 0;
        Range range{0, 0};
        if (i == start.first && i == end.first) {
            const int location = std::min(start.second, length);
            range = {location, std::max(0, std::min(end.second, length) - location)};
        } else if (i == start.first) {
            const int location = std::min(start.second, length);
            range = {location, length - location};
        } else if (i == end.first) {
            range = {0, std::min(end.second, length)};
        } else if (i > start.first && i < end.first) {
            range = {0, length};
        }
        setRange(range, i);
    }
}

void TranscriptSelectionController::dragMovedTo(const QPointF &docPoint)
{
    m_lastDragPoint = docPoint;
    continueDrag(docPoint);
    // The timer starts on the first move, even with the pointer inside the viewport; autoscroll()
    // then takes a step of 0 until the pointer leaves it.
    if (enclosingScrollArea(m_root) && !m_autoscroll.isActive())
        m_autoscroll.start();
}

// One timer tick. It stops itself when the scroll area or anchor is gone or the left button is up,
// so it does not depend on endDrag being called.
void TranscriptSelectionController::autoscroll()
{
    QScrollArea *area = enclosingScrollArea(m_root);
    if (!area || !m_anchor || !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        m_autoscroll.stop();
        return;
    }
    // The viewport in root coordinates, the same system as m_lastDragPoint. The step grows with
    // the distance outside it: 12 below the edge scrolls by 12, 100 below by the cap of 40.
    const QRectF visible(m_root->mapFrom(area->viewport(), QPointF(0, 0)), QSizeF(area->viewport()->size()));
    qreal step = 0;
    if (m_lastDragPoint.y() < visible.top())
        step = -std::min(maxAutoscrollStep, visible.top() - m_lastDragPoint.y());
    else if (m_lastDragPoint.y() > visible.bottom())
        step = std::min(maxAutoscrollStep, m_lastDragPoint.y() - visible.bottom());
    QScrollBar *bar = area->verticalScrollBar();
    // setValue() clamps to the bar's range, so the point below is moved by the real change and not
    // by the step. At the end of the bar that change is 0.
    const int before = bar->value();
    bar->setValue(before + int(step));
    // The pointer stays where it is on screen, so its place in the document moves with the scroll.
    m_lastDragPoint.ry() += bar->value() - before;
    continueDrag(m_lastDragPoint);
}

// A drag that selected no characters is dropped entirely. Otherwise the filter goes in only now,
// after the press that began the drag.
void TranscriptSelectionController::endDrag(SelfSizingTextView *focusing)
{
    m_autoscroll.stop();
    if (!hasSelection()) {
        clear();
        return;
    }
    if (focusing)
        focusing->setFocus(Qt::MouseFocusReason);
    installClickFilter();
}

// The view only serves to find the root. The anchor goes to the very start, so a later
// continueDrag extends from there.
void TranscriptSelectionController::selectAll(SelfSizingTextView *from)
{
    if (!restartAt(from))
        return;
    m_anchor = std::make_pair(0, 0);
    for (int i = 0; i < m_participants.size(); ++i)
        setRange({0, m_participants[i]->textLength()}, i);
    installClickFilter();
}

void TranscriptSelectionController::selectWithin(SelfSizingTextView *view, Range range)
{
    const std::optional<int> index = restartAsParticipant(view);
    if (!index)
        return;
    // Anchoring at the start of the range lets a later continueDrag extend the selection from that
    // character.
    m_anchor = std::make_pair(*index, range.first);
    setRange(range, *index);
    installClickFilter();
}

// An unchanged range returns early, so a drag repaints just the views whose part of the selection
// changed.
void TranscriptSelectionController::setRange(Range range, int index)
{
    if (index < 0 || index >= m_ranges.size() || m_ranges[index] == range)
        return;
    m_ranges[index] = range;
    if (m_participants[index])
        m_participants[index]->update();
}

bool TranscriptSelectionController::hasSelection() const
{
    return std::any_of(m_ranges.cbegin(), m_ranges.cend(), [](const Range &r) { return r.second > 0; });
}

bool TranscriptSelectionController::isParticipant(const SelfSizingTextView *view) const
{
    return std::any_of(m_participants.cbegin(), m_participants.cend(),
                       [view](const QPointer<SelfSizingTextView> &p) { return p.data() == view; });
}

bool TranscriptSelectionController::takesPartInSelection(const SelfSizingTextView *view) const
{
    return hasSelection() && isParticipant(view);
}

TranscriptSelectionController::Range TranscriptSelectionController::rangeOf(const SelfSizingTextView *view) const
{
    for (int i = 0; i < m_participants.size(); ++i) {
        if (m_participants[i].data() == view)
            return m_ranges.value(i, Range{0, 0});
    }
    return {0, 0};
}

QString TranscriptSelectionController::selectedText() const
{
    if (!m_root)
        return QString();
    QString text;
    std::optional<QRectF> previous;
    for (int i = 0; i < m_participants.size(); ++i) {
        const SelfSizingTextView *view = m_participants[i];
        const Range range = m_ranges.value(i, Range{0, 0});
        if (!view || range.second <= 0)
            continue;
        // Separators depend on the last piece that was added, not on skipped views between. If
        // that piece ends at 20, a next top of 10 gives a tab, 24 (gap 4) one line feed, and 30
        // (gap 10) two; a gap of exactly 6 still gives one.
        const QRectF rect = documentRect(view);
        if (previous) {
            if (previous->bottom() > rect.top())
                text += u'\t';
            else
                text += rect.top() - previous->bottom() > 6 ? QStringLiteral("\n\n") : QStringLiteral("\n");
        }
        text += view->plainText().mid(range.first, range.second);
        previous = rect;
    }
    return text;
}

void TranscriptSelectionController::copySelection(QClipboard *clipboard) const
{
    const QString text = selectedText();
    if (!text.isEmpty() && clipboard)
        clipboard->setText(text);
}

void TranscriptSelectionController::installClickFilter()
{
    if (m_filterInstalled)
        return;
    qApp->installEventFilter(this);
    m_filterInstalled = true;
}

// The filter sees the press before its target widget does, so the old selection is gone before
// that widget can begin a new one. The event is passed on, not consumed. Qt allows a filter to be
// removed while it runs, which clear() does here.
bool TranscriptSelectionController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!(mouse->modifiers() & Qt::ShiftModifier))
            clear();
    }
    return QObject::eventFilter(watched, event);
}

void TranscriptSelectionController::clear()
{
    // Ranges are zeroed and their views asked to repaint while the participant list still exists;
    // after it is emptied there would be no way to reach them.
    for (int i = 0; i < m_participants.size(); ++i) {
        if (m_ranges.value(i, Range{0, 0}) != Range{0, 0}) {
            m_ranges[i] = {0, 0};
            if (m_participants[i])
                m_participants[i]->update();
        }
    }
    m_participants.clear();
    m_ranges.clear();
    m_anchor.reset();
    m_root.clear();
    m_autoscroll.stop();
    if (m_filterInstalled) {
        qApp->removeEventFilter(this);
        m_filterInstalled = false;
    }
}

} // namespace quillstead
