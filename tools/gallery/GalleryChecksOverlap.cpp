#include "tools/gallery/GalleryChecks.h"
#include "tools/gallery/GalleryChecksGeometry.h"

#include "app/Main/Thread/SelfSizingTextView.h"
#include "ui/CoversSiblings.h"
#include "ui/LineLimitedText.h"

#include <QGridLayout>
#include <QLabel>
#include <QStackedLayout>

#include <map>

namespace quillstead::gallery {

namespace {

// Where the parent's layout holds a widget: the (sub)layout holding it and, in a grid, its cells.
struct Placement
{
    const QLayout *layout = nullptr;
    QRect cells;
};

std::optional<Placement> placement(const QLayout *layout, const QWidget *widget)
{
    if (!layout)
        return std::nullopt;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == widget) {
            Placement placed{layout, {}};
            if (const auto *grid = qobject_cast<const QGridLayout *>(layout)) {
                int row = 0, column = 0, rows = 0, columns = 0;
                grid->getItemPosition(i, &row, &column, &rows, &columns);
                placed.cells = QRect(column, row, columns, rows);
            }
            return placed;
        }
        if (auto found = placement(item->layout(), widget))
            return found;
    }
    return std::nullopt;
}

// Put on top of each other on purpose: one grid cell, or a stack that shows all its pages.
bool stackedByDesign(const Placement &a, const Placement &b)
{
    if (a.layout != b.layout)
        return false;
    if (const auto *stack = qobject_cast<const QStackedLayout *>(a.layout))
        return stack->stackingMode() == QStackedLayout::StackAll;
    return !a.cells.isEmpty() && a.cells.intersects(b.cells);
}

// Where a widget draws text, in its own coordinates; empty for one that shows none.
QRect ownText(const QWidget &widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(&widget)) {
        if (const std::optional<LabelText> text = labelText(*label))
            return text->drawn & text->box;
    } else if (const auto *lines = qobject_cast<const LineLimitedText *>(&widget)) {
        if (!lines->text().isEmpty())
            return lines->rect();
    } else if (const auto *view = qobject_cast<const SelfSizingTextView *>(&widget)) {
        if (!view->plainText().isEmpty())
            return view->rect();
    }
    return {};
}

// A text a sibling shows, itself or inside, where it shows in the parent's coordinates.
struct ShownText
{
    const QWidget *widget;
    QRect area;
};

std::vector<ShownText> textsWithin(QWidget &sibling)
{
    std::vector<ShownText> texts;
    for (QWidget *widget : shownWidgets(sibling)) {
        const QRect own = ownText(*widget) & visiblePart(*widget, sibling, ScrolledAway::hidden);
        if (!own.isEmpty())
            texts.push_back({widget, own.translated(widget->mapTo(&sibling, QPoint()) + sibling.pos())});
    }
    return texts;
}

bool overlapsWithArea(const QRect &a, const QRect &b)
{
    const QRect both = a & b;
    return both.width() > 0 && both.height() > 0;
}

QString overlapSize(const QRect &a, const QRect &b)
{
    const QRect both = a & b;
    return QStringLiteral("%1×%2").arg(both.width()).arg(both.height());
}

// Put over its siblings on purpose: declared so, a decoration that lets clicks through (a fade, a focus
// ring) or an overlay of the whole parent (a scrim, a spotlight, an input surface).
bool coversByDesign(const QWidget &widget)
{
    return widget.property(coversSiblingsProperty).toBool() || widget.testAttribute(Qt::WA_TransparentForMouseEvents)
        || widget.geometry().contains(widget.parentWidget()->rect());
}

// A plain container draws nothing of its own: only its children cover what lies beneath.
bool paintsNothing(const QWidget &widget)
{
    return QByteArrayView(widget.metaObject()->className()) == "QWidget" && !widget.autoFillBackground()
        && !widget.testAttribute(Qt::WA_StyledBackground);
}

// What of a sibling is painted over what lies beneath it, in the parent's coordinates.
void addCovers(const QWidget &widget, QPoint offset, std::vector<std::pair<const QWidget *, QRect>> &covers)
{
    if (!paintsNothing(widget)) {
        covers.emplace_back(&widget, widget.rect().translated(offset));
        return;
    }
    for (QObject *object : widget.children()) {
        const auto *child = qobject_cast<const QWidget *>(object);
        if (child && child->isVisible() && !child->isWindow() && !coversByDesign(*child))
            addCovers(*child, offset + child->pos(), covers);
    }
}

class SiblingPairs
{
public:
    explicit SiblingPairs(GalleryFindings &findings)
        : m_findings(findings)
    {
    }

    // b was painted after a: children paint in stacking order.
    void check(QWidget &a, QWidget &b)
    {
        const QLayout *layout = a.parentWidget()->layout();
        const std::optional<Placement> placedA = placement(layout, &a);
        const std::optional<Placement> placedB = placement(layout, &b);
        if (placedA && placedB) {
            if (!stackedByDesign(*placedA, *placedB) && overlapsWithArea(a.geometry(), b.geometry()))
                m_findings.push_back({describeWidget(&a),
                                      QStringLiteral("overlaps its sibling %1 by %2 in their layout")
                                          .arg(describeWidget(&b), overlapSize(a.geometry(), b.geometry()))});
            return;
        }
        // One placed by hand floats, but never over a sibling's text unless it covers its siblings by design.
        if (coversByDesign(b))
            return;
        std::vector<std::pair<const QWidget *, QRect>> covers;
        addCovers(b, b.pos(), covers);
        for (const ShownText &under : texts(a)) {
            for (const ShownText &over : texts(b)) {
                if (overlapsWithArea(under.area, over.area)) {
                    m_findings.push_back({describeWidget(under.widget),
                                          QStringLiteral("its text and the text of %1 overlap by %2")
                                              .arg(describeWidget(over.widget), overlapSize(under.area, over.area))});
                    return;
                }
            }
            for (const auto &[cover, area] : covers) {
                if (overlapsWithArea(under.area, area)) {
                    m_findings.push_back({describeWidget(under.widget),
                                          QStringLiteral("its text runs under %1 by %2")
                                              .arg(describeWidget(cover), overlapSize(under.area, area))});
                    return;
                }
            }
        }
    }

private:
    const std::vector<ShownText> &texts(QWidget &sibling)
    {
        auto found = m_texts.find(&sibling);
        if (found == m_texts.end())
            found = m_texts.emplace(&sibling, textsWithin(sibling)).first;
        return found->second;
    }

    GalleryFindings &m_findings;
    std::map<const QWidget *, std::vector<ShownText>> m_texts;
};

} // namespace

GalleryFindings overlappingSiblings(QWidget &root)
{
    GalleryFindings findings;
    SiblingPairs pairs(findings);
    for (QWidget *parent : shownWidgets(root)) {
        // In stacking order: a later child is painted over an earlier one.
        std::vector<QWidget *> children;
        for (QObject *object : parent->children()) {
            auto *child = qobject_cast<QWidget *>(object);
            if (child && child->isVisible() && !child->isWindow() && !child->size().isEmpty())
                children.push_back(child);
        }
        for (std::size_t i = 0; i < children.size(); ++i) {
            for (std::size_t j = i + 1; j < children.size(); ++j)
                pairs.check(*children[i], *children[j]);
        }
    }
    return findings;
}

} // namespace quillstead::gallery
