#pragma once

// The message list inside its scroll area: header widgets, then the entries (day dividers and
// message rows) one under another, 18 apart, then the 1-high bottom anchor. Every entry has a
// height, measured once it was built and estimated before; only entries near the viewport exist as
// widgets, so a thread of thousands of messages holds a few screens of rows. The content is exactly
// as tall as what it places.

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QPropertyAnimation;
class QScrollArea;

namespace quillstead {

// Sums of entry heights (each with its spacing) in a Fenwick tree ordered from the newest entry, so
// that entries loaded above the oldest are appended: a point change, a prefix sum and the search by
// offset all cost O(log n).
class EntryHeights
{
public:
    qsizetype size() const { return qsizetype(m_tree.size()) - 1; }
    qint64 total() const { return m_total; }
    void clear();
    void assign(const std::vector<int> &newestFirst);
    void append(int value);
    // Drops the last value (the oldest entry's).
    void removeLast();
    void add(qsizetype index, int delta);
    // The sum of the first `count` values.
    qint64 prefix(qsizetype count) const;
    // The smallest count whose prefix reaches `target`; values must be positive.
    qsizetype countReaching(qint64 target) const;

private:
    std::vector<qint64> m_tree{0}; // 1-based
    qint64 m_total = 0;
};

class ThreadListContent : public QWidget
{
    Q_OBJECT
public:
    static constexpr int spacing = 18;
    static constexpr int topInset = 18;
    static constexpr int bottomInset = 8;
    // Under the newest entry's end: the spacing, the bottom anchor and the bottom inset.
    static constexpr int tailHeight = spacing + 1 + bottomInset;

    struct Hooks
    {
        // A widget for the entry at `index`, parented to `parent`.
        std::function<QWidget *(qsizetype index, QWidget *parent)> build;
        // A height for an entry not built yet.
        std::function<int(qsizetype index, int columnWidth)> estimate;
        // A built entry's column width changed.
        std::function<void(QWidget *entry, int columnWidth)> widthChanged;
    };

    // Becomes the area's widget.
    ThreadListContent(QScrollArea &area, Hooks hooks);
    ~ThreadListContent() override;

    // Widgets placed above the entries, in order; a hidden one takes no room.
    void setHeader(const QList<QWidget *> &widgets);
    QWidget *bottomAnchor() const { return m_bottomAnchor; }

    // The entries by key, in order: a key that stays keeps its widget and height, and what the
    // viewport showed stays where it was.
    void setKeys(const QStringList &keys);
    // Older entries put above the first, in place of the first `replacing` entries (the day divider that
    // moves above them); the scroll offset stays.
    void prependKeys(const QStringList &keys, qsizetype replacing = 0);
    void clear();

    qsizetype count() const { return m_items.size(); }
    const QString &keyAt(qsizetype index) const { return m_items.at(index).key; }
    qsizetype indexOf(const QString &key) const;
    QWidget *widgetAt(qsizetype index) const { return m_items.at(index).widget; }
    // The entries that are widgets now, in order.
    QList<std::pair<qsizetype, QWidget *>> builtEntries() const;
    // Where the entry is in the content, from known or estimated heights.
    int entryTop(qsizetype index) const;
    int entryHeight(qsizetype index) const { return m_items.at(index).height; }
    int columnLeft() const { return m_columnLeft; }
    int columnWidth() const { return m_columnWidth; }

    // Measures what changed, builds the entries near the viewport, frees those far from it and
    // places everything; runs after every change and on the widgets' layout requests.
    void relayout();
    // Keeps the newest entry's end at the viewport's bottom edge through changes of height; the
    // user's scrolling away ends it, scrolling back to the end resumes it.
    bool followsBottom() const { return m_follow; }
    void scrollToBottom(bool animated);
    // Builds the entry and scrolls its middle to the viewport's middle.
    void centreOn(qsizetype index);

Q_SIGNALS:
    void columnChanged(int left, int width);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Item
    {
        QString key;
        int height = 0;
        QWidget *widget = nullptr;
    };
    // What stays put through a pass: an entry's offset from the viewport's top, or the scroll offset.
    struct Anchor
    {
        qsizetype index = -1;
        int offset = 0;
        int value = 0;
    };

    qsizetype treeIndex(qsizetype index) const { return count() - 1 - index; }
    qsizetype indexAt(int y) const;
    int contentHeight() const;
    Anchor currentAnchor() const;
    Anchor keptOffset() const;
    int targetValue(const Anchor &anchor, int viewportHeight) const;
    void setColumnFor(int viewportWidth);
    void placeHeader();
    bool measure(qsizetype index);
    // Builds and measures the entries in view and half a screen above; true when anything changed.
    bool fill(const Anchor &anchor, int viewportHeight);
    void build(qsizetype index);
    void releaseFar(int value, int viewportHeight);
    void place(int viewportWidth, int viewportHeight, int value);
    bool animating() const;
    void scrolled(int value);
    void dropWidget(Item &item);

    QScrollArea &m_area;
    Hooks m_hooks;
    QList<Item> m_items;
    EntryHeights m_heights;
    QList<qsizetype> m_built; // indexes of the entries that are widgets
    QList<QPointer<QWidget>> m_header;
    QWidget *m_bottomAnchor;
    int m_columnLeft = 0;
    int m_columnWidth = 0;
    int m_entriesTop = topInset;
    bool m_follow = false;
    bool m_inLayout = false;
    std::optional<Anchor> m_pendingAnchor;
    QPointer<QPropertyAnimation> m_animation;
};

} // namespace quillstead
