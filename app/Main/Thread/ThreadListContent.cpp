/*
 * Shows a long list while keeping widgets only for the entries near the viewport; the others are
 * just a key and a height, estimated until first measured. EntryHeights holds the heights as a
 * binary indexed tree, newest first, so that adding older entries on top is an append and
 * positions are found in logarithmic time. setKeys() and prependKeys() change the data and leave a
 * pending anchor, which the next relayout() uses up. relayout() places the header, builds and
 * measures what is in view, drops what is far off, then sets geometry and scroll value. Scrolling,
 * resizing and layout requests all lead back to it, and m_inLayout stops it from re-entering
 * itself. While m_follow is set, the end of the list stays in view whatever the anchor says.
 */
#include "app/Main/Thread/ThreadListContent.h"

#include "app/Main/Thread/ThreadEntries.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QPropertyAnimation>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace quillstead {

namespace {

// Below this the viewport is not laid out yet; margins are worked out as if it were this high.
constexpr int minViewportHeight = 400;
// Passes of build-and-measure per layout; a pass that keeps the scroll offset may find other entries
// in view once those above it were measured.
constexpr int maxRounds = 4;

// A negative answer means the widget has no height for this width, so the size hint decides. The
// clamp respects fixed and minimum heights: a hint of 20 with a minimum of 40 gives 40.
int heightOf(QWidget *widget, int width)
{
    int height = widget->hasHeightForWidth() ? widget->heightForWidth(width) : -1;
    if (height < 0)
        height = widget->sizeHint().height();
    return std::clamp(height, widget->minimumHeight(), widget->maximumHeight());
}

} // namespace

// Slot 0 belongs to no value, as the tree counts from 1; an empty tree is that one slot.
void EntryHeights::clear()
{
    m_tree.assign(1, 0);
    m_total = 0;
}

// Builds in one pass: each node is complete when reached and hands its sum to its parent. Values
// 10, 20, 30, 40 give the nodes 10, 30, 30, 100.
void EntryHeights::assign(const std::vector<int> &newestFirst)
{
    const qsizetype n = qsizetype(newestFirst.size());
    m_tree.assign(std::size_t(n) + 1, 0);
    m_total = 0;
    for (qsizetype i = 1; i <= n; ++i) {
        m_tree[std::size_t(i)] += newestFirst[std::size_t(i - 1)];
        m_total += newestFirst[std::size_t(i - 1)];
        const qsizetype parent = i + (i & -i);
        if (parent <= n)
            m_tree[std::size_t(parent)] += m_tree[std::size_t(i)];
    }
}

// Costs a logarithmic number of steps. With 10, 20, 30 present, appending 40 makes node 4 from 40
// plus nodes 3 and 2: 40 + 30 + 30 = 100.
void EntryHeights::append(int value)
{
    const qsizetype i = size() + 1;
    // Node i covers the values after i - lowbit(i): its children are i - 1, i - 2, i - 4, …
    qint64 node = value;
    for (qsizetype step = 1; step < (i & -i); step <<= 1)
        node += m_tree[std::size_t(i - step)];
    m_tree.push_back(node);
    m_total += value;
}

// The value itself is not stored, so it is recovered as the difference of two prefixes, which has
// to happen before its node is popped.
void EntryHeights::removeLast()
{
    const qsizetype n = size();
    if (n == 0)
        return;
    // No other node covers the last value: the tree of the others is as it was before it came.
    m_total -= prefix(n) - prefix(n - 1);
    m_tree.pop_back();
}

// The index counts from 0, the nodes from 1. Only nodes covering the value change: for index 0 of
// four values these are nodes 1, 2 and 4.
void EntryHeights::add(qsizetype index, int delta)
{
    for (qsizetype i = index + 1; i <= size(); i += i & -i)
        m_tree[std::size_t(i)] += delta;
    m_total += delta;
}

// Sum of the first `count` values; a count beyond the size is cut to it. For 10, 20, 30, 40,
// prefix(3) adds nodes 3 and 2: 30 + 30 = 60.
qint64 EntryHeights::prefix(qsizetype count) const
{
    qint64 sum = 0;
    for (qsizetype i = std::min(count, size()); i > 0; i -= i & -i)
        sum += m_tree[std::size_t(i)];
    return sum;
}

// The smallest count whose sum is at least the target, or the size if the total is too small. It
// relies on no value being negative. With 10, 20, 30, 40 and target 35, node 4 (100) is too much,
// node 2 (30) is taken and leaves 5, node 3 (30) is too much: the answer is 3.
qsizetype EntryHeights::countReaching(qint64 target) const
{
    if (target <= 0)
        return 0;
    qsizetype step = 1;
    while (step * 2 <= size())
        step *= 2;
    qsizetype position = 0;
    for (; step > 0; step /= 2) {
        if (position + step <= size() && m_tree[std::size_t(position + step)] < target) {
            position += step;
            target -= m_tree[std::size_t(position)];
        }
    }
    return std::min(position + 1, size());
}

ThreadListContent::ThreadListContent(QScrollArea &area, Hooks hooks)
    : QWidget(&area)
    , m_area(area)
    , m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("threadListContent"));
    m_bottomAnchor = new QWidget(this);
    m_bottomAnchor->setObjectName(QStringLiteral("__bottom"));
    m_bottomAnchor->setFixedHeight(1);
    // The content sets its own size in place(), so the area must not stretch it to the viewport.
    area.setWidgetResizable(false);
    area.setWidget(this);
    area.viewport()->installEventFilter(this);
    connect(area.verticalScrollBar(), &QScrollBar::valueChanged, this, &ThreadListContent::scrolled);
    // Height estimates need the column's width, and setKeys() may ask for them before the first
    // relayout.
    setColumnFor(area.viewport()->width());
}

ThreadListContent::~ThreadListContent()
{
    if (m_animation)
        m_animation->stop();
}

// Keeps the widgets top to bottom through guarded pointers, without owning them by this list; they
// are placed at the next relayout().
void ThreadListContent::setHeader(const QList<QWidget *> &widgets)
{
    m_header.clear();
    for (QWidget *widget : widgets)
        m_header.append(widget);
}

// Replaces the whole list and carries widget and measured height over for each key that stays.
// Keys are taken to be unique: were one to appear twice, only the first would get the widget.
void ThreadListContent::setKeys(const QStringList &keys)
{
    const bool same = keys.size() == m_items.size()
        && std::equal(keys.cbegin(), keys.cend(), m_items.cbegin(),
                      [](const QString &key, const Item &item) { return key == item.key; });
    if (same)
        return;
    // An anchor still pending wins, because the scroll bar has not yet been brought in line with
    // the change that left it.
    const Anchor before = m_pendingAnchor.value_or(currentAnchor());
    const QString anchorKey = before.index >= 0 ? m_items.at(before.index).key : QString();
    QHash<QString, qsizetype> previous;
    previous.reserve(m_items.size());
    for (qsizetype i = 0; i < m_items.size(); ++i)
        previous.insert(m_items.at(i).key, i);

    QList<Item> items;
    items.reserve(keys.size());
    m_built.clear();
    // If the anchor's entry is gone the index stays -1, and the layout falls back to the old
    // scroll value.
    Anchor after{-1, 0, before.value};
    for (qsizetype i = 0; i < keys.size(); ++i) {
        Item item{keys.at(i), 0, nullptr};
        if (const auto found = previous.constFind(item.key); found != previous.cend()) {
            Item &kept = m_items[*found];
            item.height = kept.height;
            // Taking the pointer out of the old item keeps the clean-up loop below from deleting a
            // widget that is still in use.
            item.widget = std::exchange(kept.widget, nullptr);
            if (item.key == anchorKey)
                after = {i, before.offset, before.value};
        } else {
            item.height = m_hooks.estimate(i, m_columnWidth);
        }
        if (item.widget)
            m_built.append(i);
        items.append(std::move(item));
    }
    for (Item &gone : m_items)
        dropWidget(gone);
    m_items = std::move(items);
    std::vector<int> newestFirst;
    newestFirst.reserve(std::size_t(m_items.size()));
    // Walked backwards, as the tree starts with the newest. Each value includes the gap below its
    // entry.
    for (auto it = m_items.crbegin(); it != m_items.crend(); ++it)
        newestFirst.push_back(it->height + spacing);
    m_heights.assign(newestFirst);
    m_pendingAnchor = after;
}

// Puts older entries on top after taking away the first `replacing` ones. Existing widgets and the
// rest of the tree are left alone; only indexes shift.
void ThreadListContent::prependKeys(const QStringList &keys, qsizetype replacing)
{
    if (keys.isEmpty() && replacing == 0)
        return;
    // Keeps the scroll value rather than the entry shown: at value 0, unless the end is followed,
    // the view stays at the top and shows the added entries.
    if (!m_pendingAnchor)
        m_pendingAnchor = keptOffset();
    replacing = std::min(replacing, m_items.size());
    for (qsizetype r = 0; r < replacing; ++r) {
        // The first item is the oldest and so the last value in the tree; both must go together.
        dropWidget(m_items.first());
        m_items.removeFirst();
        m_heights.removeLast();
    }
    if (replacing > 0) {
        // With one entry replaced, built indexes 0, 1, 2 become 0, 1. An anchor on a replaced
        // entry loses its index and leaves its scroll value to decide.
        m_built.removeIf([&](qsizetype index) { return index < replacing; });
        for (qsizetype &index : m_built)
            index -= replacing;
        if (m_pendingAnchor->index >= 0)
            m_pendingAnchor->index = m_pendingAnchor->index < replacing ? -1 : m_pendingAnchor->index - replacing;
    }
    const qsizetype added = keys.size();
    // Inserted before estimating, so that index i already means the new entry when the hook is
    // called.
    m_items.insert(0, added, Item{});
    for (qsizetype i = 0; i < added; ++i)
        m_items[i] = {keys.at(i), m_hooks.estimate(i, m_columnWidth), nullptr};
    // The heights run from the newest entry: the added ones go on from the newest of them.
    for (qsizetype i = added - 1; i >= 0; --i)
        m_heights.append(m_items.at(i).height + spacing);
    for (qsizetype &index : m_built)
        index += added;
    if (m_pendingAnchor->index >= 0)
        m_pendingAnchor->index += added;
}

void ThreadListContent::clear()
{
    if (m_animation)
        m_animation->stop();
    for (Item &item : m_items)
        dropWidget(item);
    m_items.clear();
    m_built.clear();
    m_heights.clear();
    m_pendingAnchor.reset();
    m_follow = false;
}

qsizetype ThreadListContent::indexOf(const QString &key) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).key == key)
            return i;
    }
    return -1;
}

// m_built is in the order of building, which runs both down and up from the anchor; sorting gives
// the order on screen.
QList<std::pair<qsizetype, QWidget *>> ThreadListContent::builtEntries() const
{
    QList<std::pair<qsizetype, QWidget *>> built;
    built.reserve(m_built.size());
    for (qsizetype index : m_built)
        built.append({index, m_items.at(index).widget});
    std::sort(built.begin(), built.end());
    return built;
}

// Takes this entry and all newer ones off the total, which leaves the older ones above it. For
// heights 40, 30, 20, 10 from the top and entries starting at 50, index 1 is at 50 + 100 - 60 =
// 90.
int ThreadListContent::entryTop(qsizetype index) const
{
    return m_entriesTop + int(m_heights.total() - m_heights.prefix(treeIndex(index) + 1));
}

// Positions outside the entries go to the nearest end. In the same example y 95 is 45 below the
// start; 55 remain to the end, which takes three entries from the newest, so the index is 4 - 3 =
// 1.
qsizetype ThreadListContent::indexAt(int y) const
{
    if (m_items.isEmpty())
        return -1;
    const qint64 fromTop = qint64(y) - m_entriesTop;
    if (fromTop < 0)
        return 0;
    if (fromTop >= m_heights.total())
        return count() - 1;
    return count() - m_heights.countReaching(m_heights.total() - fromTop);
}

int ThreadListContent::contentHeight() const
{
    // The 1 is the height of the bottom anchor widget.
    return m_entriesTop + int(m_heights.total()) + 1 + bottomInset;
}

ThreadListContent::Anchor ThreadListContent::keptOffset() const
{
    return {-1, 0, m_area.verticalScrollBar()->value()};
}

// Remembers the topmost entry in view and how far its top is from the viewport's. A top of 90 at
// value 95 gives offset -5; if the entry later moves to 130, targetValue() returns 135 and it
// looks unmoved. With the header in view only the scroll value is kept.
ThreadListContent::Anchor ThreadListContent::currentAnchor() const
{
    const int value = m_area.verticalScrollBar()->value();
    if (m_items.isEmpty() || value < m_entriesTop)
        return keptOffset();
    const qsizetype index = indexAt(value);
    return {index, entryTop(index) - value, value};
}

// Following the end comes before the anchor, and the anchor before the plain value. The result
// rests on the heights known so far, so it can shift while entries are being measured.
int ThreadListContent::targetValue(const Anchor &anchor, int viewportHeight) const
{
    const int maximum = std::max(0, contentHeight() - viewportHeight);
    int value = anchor.value;
    if (m_follow)
        value = maximum;
    else if (anchor.index >= 0 && anchor.index < count())
        value = entryTop(anchor.index) - anchor.offset;
    return std::clamp(value, 0, maximum);
}

void ThreadListContent::setColumnFor(int viewportWidth)
{
    const int width = ThreadColumn::widthFor(viewportWidth);
    const int left = ThreadColumn::leftFor(viewportWidth);
    if (width == m_columnWidth && left == m_columnLeft)
        return;
    const bool resized = width != m_columnWidth;
    m_columnWidth = width;
    m_columnLeft = left;
    // Rows are told only of a new width; a column that merely moved needs no new measuring.
    if (resized && m_hooks.widthChanged) {
        for (qsizetype index : std::as_const(m_built))
            m_hooks.widthChanged(m_items.at(index).widget, width);
    }
    Q_EMIT columnChanged(left, width);
}

// Has to run before entries are positioned, as m_entriesTop is the base of all their positions.
// Deleted and hidden widgets take no room.
void ThreadListContent::placeHeader()
{
    int y = topInset;
    for (const QPointer<QWidget> &widget : std::as_const(m_header)) {
        if (!widget || widget->isHidden())
            continue;
        const int height = heightOf(widget, m_columnWidth);
        widget->setGeometry(m_columnLeft, y, m_columnWidth, height);
        y += height + spacing;
    }
    m_entriesTop = y;
}

// Needs a built widget. Item and tree are updated together, and the difference alone is added,
// since the gap in the tree's value does not change. Returns whether the height was new.
bool ThreadListContent::measure(qsizetype index)
{
    Item &item = m_items[index];
    const int height = std::max(0, heightOf(item.widget, m_columnWidth));
    if (height == item.height)
        return false;
    m_heights.add(treeIndex(index), height - item.height);
    item.height = height;
    return true;
}

// One pass of building and measuring. True means something changed, so positions may have moved
// and relayout() runs another pass.
bool ThreadListContent::fill(const Anchor &anchor, int viewportHeight)
{
    bool changed = false;
    for (qsizetype index : std::as_const(m_built))
        changed = measure(index) || changed;
    if (m_items.isEmpty())
        return changed;
    const auto ensure = [&](qsizetype index) {
        if (!m_items.at(index).widget) {
            build(index);
            changed = true;
        }
        changed = measure(index) || changed;
    };
    // Asked afresh at each step, because every measured height can move the target.
    const auto value = [&] { return targetValue(anchor, viewportHeight); };
    // Walks away from what stays put (the newest entry while following, else the anchor), measuring
    // as it goes, so that estimates never decide how many rows are built. Half a screen above the
    // viewport is measured before it comes into view: scrolling up then moves nothing shown.
    const int above = std::max(viewportHeight, minViewportHeight) / 2;
    // While following, this start skips the downward walk, and the upward one begins at the newest
    // entry.
    qsizetype start = count();
    if (!m_follow)
        start = anchor.index >= 0 && anchor.index < count() ? anchor.index : indexAt(value());
    for (qsizetype index = start; index < count() && entryTop(index) < value() + viewportHeight; ++index)
        ensure(index);
    // With a viewport of 800 at value 5000, the walk goes on up to the entry that ends at 4600 or
    // above.
    for (qsizetype index = start - 1; index >= 0 && entryTop(index) + entryHeight(index) > value() - above; --index)
        ensure(index);
    return changed;
}

void ThreadListContent::build(qsizetype index)
{
    Item &item = m_items[index];
    item.widget = m_hooks.build(index, this);
    // Applies style and fonts now, so that the measuring that follows sees the final sizes.
    item.widget->ensurePolished();
    m_built.append(index);
}

void ThreadListContent::releaseFar(int value, int viewportHeight)
{
    // Wider than what fill() builds, so that scrolling a little back and forth does not delete and
    // rebuild rows. A viewport of 800 at value 5000 keeps rows touching 3400 to 7400.
    const int keep = 2 * std::max(viewportHeight, minViewportHeight);
    const int top = value - keep;
    const int bottom = value + viewportHeight + keep;
    // A row holding the focus or an open menu stays whatever its distance.
    QWidget *focus = QApplication::focusWidget();
    QWidget *popup = QApplication::activePopupWidget();
    QWidget *popupOwner = popup ? popup->parentWidget() : nullptr;
    m_built.removeIf([&](qsizetype index) {
        Item &item = m_items[index];
        const int y = entryTop(index);
        if (y + item.height >= top && y <= bottom)
            return false;
        const auto holds = [&item](QWidget *widget) {
            return widget && (widget == item.widget || item.widget->isAncestorOf(widget));
        };
        if (holds(focus) || holds(popupOwner))
            return false;
        // The item keeps its measured height, so dropping the widget moves nothing.
        dropWidget(item);
        return true;
    });
}

void ThreadListContent::place(int viewportWidth, int viewportHeight, int value)
{
    const QSize size(std::max(viewportWidth, m_columnWidth + 2 * ThreadColumn::inset), contentHeight());
    if (this->size() != size)
        resize(size);
    for (qsizetype index : std::as_const(m_built)) {
        const Item &item = m_items.at(index);
        item.widget->setGeometry(m_columnLeft, entryTop(index), m_columnWidth, item.height);
        // Shown only after its geometry is set, so a new row does not appear in the wrong place.
        if (item.widget->isHidden())
            item.widget->show();
    }
    m_bottomAnchor->setGeometry(m_columnLeft, m_entriesTop + int(m_heights.total()), m_columnWidth, 1);
    // The area sets the same range once it sees the new size; the value below must not be cut to
    // the old one meanwhile.
    QScrollBar *bar = m_area.verticalScrollBar();
    bar->setRange(0, std::max(0, size.height() - viewportHeight));
    // A running animation drives the bar itself; setting the value here would make it jump.
    if (!animating())
        bar->setValue(value);
}

void ThreadListContent::relayout()
{
    // Setting sizes and the bar below raises events and signals that lead back here; they are
    // dropped while a layout runs.
    if (m_inLayout)
        return;
    const QScopedValueRollback guard(m_inLayout, true);
    const QSize viewport = m_area.viewport()->size();
    // Read before column and header change, since it describes the positions now on screen.
    const Anchor anchor = m_pendingAnchor.value_or(currentAnchor());
    m_pendingAnchor.reset();
    setColumnFor(viewport.width());
    placeHeader();
    for (int round = 0; round < maxRounds; ++round) {
        if (!fill(anchor, viewport.height()))
            break;
    }
    const int value = targetValue(anchor, viewport.height());
    releaseFar(value, viewport.height());
    place(viewport.width(), viewport.height(), value);
}

bool ThreadListContent::animating() const
{
    return !m_animation.isNull();
}

void ThreadListContent::scrollToBottom(bool animated)
{
    m_follow = true;
    if (m_animation) {
        m_animation->stop();
        m_animation.clear();
    }
    if (!animated) {
        relayout();
        return;
    }
    QScrollBar *bar = m_area.verticalScrollBar();
    auto *animation = new QPropertyAnimation(bar, "value", this); // deletes itself when stopped
    // Set before relayout(), so that place() sees an animation and leaves the bar where the
    // movement is to start.
    m_animation = animation;
    // Built and measured first, so that the animation ends where the end is.
    relayout();
    animation->setDuration(150);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setEndValue(bar->maximum());
    connect(animation, &QAbstractAnimation::finished, this, [this, animation] {
        // A newer animation may have taken the place of this one and must not be forgotten.
        if (m_animation == animation)
            m_animation.clear();
        // The end may have moved during the animation, so the view is brought to the real one,
        // unless following was given up meanwhile.
        if (m_follow)
            relayout();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ThreadListContent::centreOn(qsizetype index)
{
    if (index < 0 || index >= count())
        return;
    if (m_animation) {
        m_animation->stop();
        // The object is deleted only later, so the pointer is cleared by hand; otherwise
        // animating() would stay true and place() would not move the bar.
        m_animation.clear();
    }
    if (!m_items.at(index).widget)
        build(index);
    measure(index);
    // Must be off before the layout, or targetValue() would pass over the anchor.
    m_follow = false;
    const int viewportHeight = m_area.viewport()->height();
    // An entry 200 high in a viewport of 800 gets its top 300 below the viewport's; one of 1000
    // gets -100, with both ends cut equally.
    m_pendingAnchor = Anchor{index, (viewportHeight - entryHeight(index)) / 2, m_area.verticalScrollBar()->value()};
    relayout();
}

void ThreadListContent::scrolled(int value)
{
    if (m_inLayout)
        return;
    // Reaching the end turns following on and scrolling away turns it off. The values an animation
    // passes through are short of the end and must not count as leaving it.
    if (!animating())
        m_follow = value >= m_area.verticalScrollBar()->maximum();
    relayout();
}

void ThreadListContent::dropWidget(Item &item)
{
    // The pointer is null before the deletion starts, so nothing that runs during it finds a
    // half-deleted widget through the item.
    delete std::exchange(item.widget, nullptr);
}

bool ThreadListContent::event(QEvent *event)
{
    // A row's layout changed (a picture or a link card arrived, the working block grew).
    if (event->type() == QEvent::LayoutRequest)
        relayout();
    return QWidget::event(event);
}

bool ThreadListContent::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_area.viewport() && event->type() == QEvent::Resize)
        relayout();
    return QWidget::eventFilter(watched, event);
}

} // namespace quillstead
