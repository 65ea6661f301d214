/*
 * Stacks rows in a column and builds a row's widget only when it comes near the visible part, with
 * estimated heights standing for the rest. The constructor builds about a screenful; later, events
 * of the column and its ancestors lead to buildShown, which builds and measures missing rows and
 * has place position them. m_rows holds null for a row not built, m_heights the height of each row
 * at m_width, and m_total their sum, so a changed height has to go into both. A negative m_width
 * means that no width is known yet.
 */
#include "ui/LazyColumn.h"

#include <QEvent>
#include <QScreen>
#include <QWidgetItem>

#include <algorithm>

namespace quillstead {

namespace {

// Where a screen cannot be asked, the first rows built fill this height.
constexpr int fallbackScreenHeight = 1080;
// Rounds of build-and-measure per pass: rows built may turn out shorter than estimated and bring
// more rows into view.
constexpr int maxRounds = 4;

// The widgets of a row that Tab stops at, in the order they were made; a widget's own inner
// widgets (an editor's viewport) move with it.
QList<QWidget *> tabStops(QWidget *row)
{
    QList<QWidget *> stops;
    for (QWidget *widget : row->findChildren<QWidget *>()) {
        if (!(widget->focusPolicy() & Qt::TabFocus))
            continue;
        // findChildren lists a parent before its children, so an editor is already among the stops
        // when its viewport is tested.
        if (std::none_of(stops.cbegin(), stops.cend(), [&](QWidget *stop) { return stop->isAncestorOf(widget); }))
            stops.append(widget);
    }
    return stops;
}

} // namespace

// A negative count gives an empty column. m_heights takes its size from m_rows, so m_rows has to
// be declared first in the class.
LazyColumn::LazyColumn(qsizetype count, int spacing, Hooks hooks, QWidget *parent)
    : QWidget(parent)
    , m_hooks(std::move(hooks))
    , m_spacing(spacing)
    , m_rows(std::size_t(std::max<qsizetype>(count, 0)), nullptr)
    , m_heights(m_rows.size(), 0)
{
    // Layouts ask a widget without a layout of its own through its size policy.
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    const QScreen *where = screen();
    const int budget = where ? where->availableGeometry().height() : fallbackScreenHeight;
    int filled = 0;
    // With a budget of 1080, rows of 100 and a spacing of 8, ten rows are built: 10 * 108 reaches
    // 1080 and ends the loop.
    for (qsizetype index = 0; index < this->count() && filled < budget; ++index)
        filled += build(index)->sizeHint().height() + m_spacing;
    // With the last row in the focus chain, tabbing backwards into the column can land at its end.
    if (!m_rows.empty() && !m_rows.back())
        build(this->count() - 1);
}

// Leaves m_heights and m_total alone: the callers measure afterwards, when a width is known.
QWidget *LazyColumn::build(qsizetype index)
{
    QWidget *row = m_hooks.build(index, this);
    m_rows[std::size_t(index)] = row;
    if (isVisible())
        row->show();
    joinFocusChain(index);
    // Heights cached for other widths counted this row by its estimate.
    m_otherHeights.clear();
    return row;
}

QWidget *LazyColumn::ensureBuilt(qsizetype index)
{
    if (QWidget *row = m_rows.at(std::size_t(index)))
        return row;
    QWidget *row = build(index);
    if (m_width >= 0) {
        const int height = measuredHeight(index, m_width);
        if (m_hooks.measured)
            m_hooks.measured(index, m_width, height);
        int &known = m_heights[std::size_t(index)];
        if (height != known) {
            // The sum moves by the difference only: an estimate of 40 measured as 55 adds 15.
            m_total += height - known;
            known = height;
            updateGeometry();
        }
        place();
    }
    return row;
}

int LazyColumn::measuredHeight(qsizetype index, int width) const
{
    // Measured as the box layout this column stands in for measures its items.
    const QWidgetItem item(m_rows[std::size_t(index)]);
    return item.hasHeightForWidth() ? item.heightForWidth(width) : item.sizeHint().height();
}

int LazyColumn::heightForWidth(int width) const
{
    if (m_rows.empty())
        return 0;
    // Spacing lies between rows only: three rows with a spacing of 8 add 16.
    const qint64 spacings = qint64(m_spacing) * (count() - 1);
    // m_total already holds the sum for the current width, so nothing is measured. The 64-bit sum
    // is capped at Qt's largest widget size before it is narrowed to int.
    if (width == m_width)
        return int(std::min<qint64>(m_total + spacings, QWIDGETSIZE_MAX));
    if (const auto known = m_otherHeights.constFind(width); known != m_otherHeights.cend())
        return *known;
    const int height = int(std::min<qint64>(heightsAt(width, nullptr) + spacings, QWIDGETSIZE_MAX));
    m_otherHeights.insert(width, height);
    return height;
}

QSize LazyColumn::sizeHint() const
{
    int width = 0;
    // Rows not yet built have no say in the width, so the hint can grow as rows are built.
    for (const QWidget *row : m_rows)
        if (row)
            width = std::max(width, row->sizeHint().width());
    return {width, heightForWidth(m_width >= 0 ? m_width : width)};
}

QSize LazyColumn::minimumSizeHint() const
{
    int width = 0;
    for (const QWidget *row : m_rows)
        if (row)
            width = std::max(width, row->minimumSizeHint().width());
    return {width, 0};
}

qint64 LazyColumn::heightsAt(int width, std::vector<int> *heights) const
{
    qint64 total = 0;
    const auto note = [&](qsizetype index, int height) {
        total += height;
        if (heights)
            (*heights)[std::size_t(index)] = height;
    };
    // Built rows are measured and reported first, so that the estimates asked for in the second
    // loop can draw on those measurements.
    for (qsizetype index = 0; index < count(); ++index) {
        if (!m_rows[std::size_t(index)])
            continue;
        const int height = measuredHeight(index, width);
        note(index, height);
        if (m_hooks.measured)
            m_hooks.measured(index, width, height);
    }
    for (qsizetype index = 0; index < count(); ++index)
        if (!m_rows[std::size_t(index)])
            note(index, m_hooks.estimate(index, width));
    return total;
}

QRect LazyColumn::shownPart() const
{
    QRect part = rect();
    QPoint origin; // this column's origin in the current ancestor's coordinates
    // Clips the column by each ancestor in turn. At y = -300 in a parent 500 high, the part left
    // is 300 to 799 in the column's own coordinates.
    for (const QWidget *widget = this; !widget->isWindow() && widget->parentWidget(); widget = widget->parentWidget()) {
        origin += widget->pos();
        part &= widget->parentWidget()->rect().translated(-origin);
    }
    return part;
}

void LazyColumn::buildShown()
{
    // m_busy keeps an event raised by building or placing rows from starting a second pass inside
    // this one.
    if (m_busy || m_width < 0 || m_rows.empty())
        return;
    const QRect shown = shownPart();
    if (shown.isEmpty())
        return;
    // Half a shown part above and below is ready before it scrolls in.
    const qint64 top = shown.top() - shown.height() / 2;
    // A shown part from 600 to 1199 is widened to 300 to 1499.
    const qint64 bottom = shown.bottom() + shown.height() / 2;
    m_busy = true;
    for (int round = 0; round < maxRounds; ++round) {
        bool changed = false;
        bool built = false;
        // Each round adds up from the top again, because rows measured in the round before may
        // have shifted those below.
        qint64 y = 0;
        for (qsizetype index = 0; index < count() && y <= bottom; ++index) {
            int &height = m_heights[std::size_t(index)];
            if (y + height >= top && !m_rows[std::size_t(index)]) {
                build(index);
                built = true;
                const int measured = measuredHeight(index, m_width);
                if (m_hooks.measured)
                    m_hooks.measured(index, m_width, measured);
                if (measured != height) {
                    m_total += measured - height;
                    height = measured;
                    changed = true;
                }
            }
            y += height + m_spacing;
        }
        if (!built)
            break;
        place();
        if (changed)
            updateGeometry();
    }
    m_busy = false;
}

void LazyColumn::place()
{
    if (m_width < 0)
        return;
    int y = 0;
    for (qsizetype index = 0; index < count(); ++index) {
        const int height = m_heights[std::size_t(index)];
        if (QWidget *row = m_rows[std::size_t(index)])
            row->setGeometry(0, y, m_width, height);
        // A row not built still takes up its estimated height, so the built rows below it keep
        // their place.
        y += height + m_spacing;
    }
}

void LazyColumn::watchAncestors()
{
    // The column may have been moved to other parents since it was last shown, so the filter is
    // first taken off the old ones; those deleted meanwhile read as null.
    for (const QPointer<QWidget> &watched : std::as_const(m_watched))
        if (watched)
            watched->removeEventFilter(this);
    m_watched.clear();
    for (QWidget *widget = parentWidget(); widget; widget = widget->isWindow() ? nullptr : widget->parentWidget()) {
        widget->installEventFilter(this);
        m_watched.append(widget);
    }
}

void LazyColumn::joinFocusChain(qsizetype index)
{
    const QList<QWidget *> stops = tabStops(m_rows[std::size_t(index)]);
    if (stops.isEmpty())
        return;
    // Looks for the nearest built row above that has stops. If rows 0 to 2 and 9 are built and row
    // 5 is added, its stops go after those of row 2 and so before those of row 9.
    QWidget *before = nullptr;
    for (qsizetype above = index - 1; above >= 0 && !before; --above) {
        if (QWidget *row = m_rows[std::size_t(above)]) {
            const QList<QWidget *> aboveStops = tabStops(row);
            if (!aboveStops.isEmpty())
                before = aboveStops.last();
        }
    }
    // The first row with stops keeps the place it was made in: after what was made before the column.
    if (!before)
        return;
    for (QWidget *stop : stops) {
        QWidget::setTabOrder(before, stop);
        before = stop;
    }
}

qsizetype LazyColumn::rowHolding(const QWidget *widget) const
{
    // Climbs from the focused widget to the direct child of this column that contains it; a widget
    // outside the column, or null, gives -1.
    while (widget && widget->parentWidget() != this)
        widget = widget->parentWidget();
    if (!widget)
        return -1;
    const auto found = std::find(m_rows.cbegin(), m_rows.cend(), widget);
    return found == m_rows.cend() ? -1 : qsizetype(found - m_rows.cbegin());
}

bool LazyColumn::focusNextPrevChild(bool next)
{
    // The row Tab goes to next must be in the focus chain before the chain is followed.
    if (const qsizetype at = rowHolding(window()->focusWidget()); at >= 0) {
        const qsizetype to = next ? at + 1 : at - 1;
        if (to >= 0 && to < count())
            ensureBuilt(to);
    }
    return QWidget::focusNextPrevChild(next);
}

bool LazyColumn::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Resize:
        // A change of height alone needs no new measuring, but it can still bring rows into view.
        if (width() != m_width) {
            // What the layout was told for this width, unless rows changed since.
            const int told = heightForWidth(width());
            m_total = heightsAt(width(), &m_heights);
            m_width = width();
            m_otherHeights.clear();
            if (heightForWidth(m_width) != told)
                updateGeometry();
            place();
        }
        buildShown();
        break;
    case QEvent::Show:
        watchAncestors();
        buildShown();
        break;
    case QEvent::Move:
        buildShown();
        break;
    // Qt posts this to a parent without a layout when a child calls updateGeometry.
    case QEvent::LayoutRequest: {
        // A built row's height changed; rows not built keep their estimates, so nothing shown moves.
        if (m_width < 0)
            break;
        bool changed = false;
        for (qsizetype index = 0; index < count(); ++index) {
            if (!m_rows[std::size_t(index)])
                continue;
            const int height = measuredHeight(index, m_width);
            int &known = m_heights[std::size_t(index)];
            if (height != known) {
                m_total += height - known;
                known = height;
                changed = true;
                if (m_hooks.measured)
                    m_hooks.measured(index, m_width, height);
            }
        }
        if (changed) {
            m_otherHeights.clear();
            updateGeometry();
            place();
            buildShown();
        }
        break;
    }
    default:
        break;
    }
    return handled;
}

bool LazyColumn::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        // Scrolling usually moves an ancestor and not the column itself, so the ancestors' events
        // have to start a pass as well.
        buildShown();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quillstead
